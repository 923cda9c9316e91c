# The Tcl-level workloads on our engine through the dv:: commands, run by
# rizerizu:
#   rizerizu dorvane.tcl WORKLOAD FILE DATADIR
# Storages are opened with -nocommit and committed explicitly, once per
# workload that changes data, like the SQLite side's one transaction.

source [file join [file dirname [info script]] common.tcl]
namespace eval workload {}

if {[info commands dv::file] eq ""} {
    puts stderr "this interpreter has no dv:: commands"
    exit 1
}

proc workload::describe {} {
    return "the dv:: commands in rizerizu, Tcl [info patchlevel]"
}

proc workload::load {file rows} {
    dv::file open db $file -nocommit
    dv::view layout db.t {id:I name score:D}
    foreach {id name score} $rows {
        dv::row append db.t id $id name $name score $score
    }
    dv::file commit db
    dv::file close db
    return [expr {[llength $rows] / 3}]
}

proc workload::scan {file} {
    dv::file open db $file -readonly
    set idSum 0
    set lengthSum 0
    # Variables are not named like the properties: a shared literal used
    # both as a property word and as a variable name would be converted
    # back and forth on every row.
    dv::loop c db.t {
        lassign [dv::get $c id name] rowId rowName
        incr idSum $rowId
        incr lengthSum [string length $rowName]
    }
    dv::file close db
    return "$idSum $lengthSum"
}

proc workload::column {file} {
    dv::file open db $file -readonly
    set sum 0.0
    dv::loop c db.t {
        set sum [expr {$sum + [dv::get $c score]}]
    }
    dv::file close db
    return [format %.17g $sum]
}

# Bisection on the rows, which are sorted by id.
proc workload::lookup {file ids} {
    dv::file open db $file -readonly
    set found 0
    set lengthSum 0
    foreach id $ids {
        if {![catch {dv::view locate db.t $id} row]} {
            incr found
            incr lengthSum [string length [dv::get db.t!$row name]]
        }
    }
    dv::file close db
    return "$found $lengthSum"
}

proc workload::change {file changes} {
    dv::file open db $file -nocommit
    foreach {row id name score} $changes {
        dv::set db.t!$row name $name score $score
    }
    dv::file commit db
    dv::file close db
    return [expr {[llength $changes] / 4}]
}

proc workload::open {file row id} {
    dv::file open db $file -readonly
    set name [dv::get db.t!$row name]
    dv::file close db
    return $name
}

bench::main $argv
