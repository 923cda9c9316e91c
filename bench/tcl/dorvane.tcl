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

# dv::foreach sets the variables from C and keeps the body's bytecode: no
# dv:: command runs per row.
proc workload::scan {file} {
    dv::file open db $file -readonly
    set idSum 0
    set lengthSum 0
    dv::foreach {rowId id rowName name} db.t {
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

# The select workloads check the number of rows found and the ids of the
# first, middle and last of them, in the order given.
proc rowsCheck {path rows} {
    set n [llength $rows]
    set ids [lmap at [list 0 [expr {$n / 2}] end] {
        if {!$n} break
        dv::get $path![lindex $rows $at] id
    }]
    return [list $n {*}$ids]
}

# A scan: t has no index. Texts compare ignoring letter case.
proc workload::selexact {file name} {
    dv::file open db $file -readonly
    set rows [dv::select db.t name $name]
    set check [rowsCheck db.t $rows]
    dv::file close db
    return $check
}

proc workload::selrange {file lo hi} {
    dv::file open db $file -readonly
    set rows [dv::select db.t -min id $lo -max id $hi]
    set check [rowsCheck db.t $rows]
    dv::file close db
    return $check
}

# Names compare ignoring letter case; ties are ordered by id.
proc workload::selsort {file} {
    dv::file open db $file -readonly
    set rows [dv::select db.t -sort name]
    set check [rowsCheck db.t $rows]
    dv::file close db
    return $check
}

# The hash table over id lives in the view map of the datafile; an empty
# map is filled when the hashed view is made.
proc workload::prepare_hashlookup {file} {
    dv::file open db $file
    dv::view layout db.map {_H:I _R:I}
    dv::view size db.map 0
    set t [dv::view open db.t]
    set m [dv::view open db.map]
    [$t view hash $m 1] close
    $m close
    $t close
    dv::file commit db
    dv::file close db
}

# Each lookup selects through the hashed view, which narrows the search to
# the row the hash table names, and reads that row's name.
proc workload::hashlookup {file ids} {
    dv::file open db $file -readonly
    set t [dv::view open db.t]
    set m [dv::view open db.map]
    set h [$t view hash $m 1]
    set found 0
    set lengthSum 0
    foreach id $ids {
        set match [$h select id $id]
        if {[$match size]} {
            incr found
            incr lengthSum [string length [$h get [$match get 0 index] name]]
        }
        $match close
    }
    $h close
    $m close
    $t close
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
