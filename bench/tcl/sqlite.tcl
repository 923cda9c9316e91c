# The Tcl-level workloads on SQLite's Tcl binding, run by tclsh:
#   tclsh sqlite.tcl WORKLOAD FILE DATADIR
# Configured as the C++ workloads are: one transaction per commit,
# synchronous=FULL, otherwise the defaults. The binding prepares and caches
# each statement text, and binds $variables as their values' types.

package require sqlite3
source [file join [file dirname [info script]] common.tcl]
namespace eval workload {}

proc workload::describe {} {
    return "SQLite [sqlite3 -version] through its Tcl binding, Tcl [info patchlevel]"
}

proc connect {file args} {
    sqlite3 db $file {*}$args
    db eval {PRAGMA synchronous=FULL}
}

proc workload::load {file rows} {
    connect $file -create true
    db transaction {
        db eval {CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, score REAL)}
        foreach {id name score} $rows {
            db eval {INSERT INTO t VALUES ($id, $name, $score)}
        }
    }
    db close
    return [expr {[llength $rows] / 3}]
}

proc workload::scan {file} {
    connect $file -readonly true
    set idSum 0
    set lengthSum 0
    db eval {SELECT id, name FROM t} {
        incr idSum $id
        incr lengthSum [string length $name]
    }
    db close
    return "$idSum $lengthSum"
}

proc workload::column {file} {
    connect $file -readonly true
    set sum 0.0
    db eval {SELECT score FROM t} {
        set sum [expr {$sum + $score}]
    }
    db close
    return [format %.17g $sum]
}

# One read transaction around all lookups, as in the C++ workload.
proc workload::lookup {file ids} {
    connect $file -readonly true
    set found 0
    set lengthSum 0
    db transaction {
        foreach id $ids {
            db eval {SELECT name FROM t WHERE id = $id} {
                incr found
                incr lengthSum [string length $name]
            }
        }
    }
    db close
    return "$found $lengthSum"
}

# The select workloads check the number of rows found and the ids of the
# first, middle and last of them, in the order given.
proc rowsCheck {ids} {
    set n [llength $ids]
    if {!$n} { return 0 }
    return [list $n [lindex $ids 0] [lindex $ids [expr {$n / 2}]] [lindex $ids end]]
}

# A scan: name has no index.
proc workload::selexact {file name} {
    connect $file -readonly true
    set ids [db eval {SELECT rowid FROM t WHERE name = $name}]
    db close
    return [rowsCheck $ids]
}

proc workload::selrange {file lo hi} {
    connect $file -readonly true
    set ids [db eval {SELECT rowid FROM t WHERE id BETWEEN $lo AND $hi}]
    db close
    return [rowsCheck $ids]
}

# Ordered as our sort orders: names ignoring letter case, ties by id.
proc workload::selsort {file} {
    connect $file -readonly true
    set ids [db eval {SELECT rowid FROM t ORDER BY name COLLATE NOCASE, id}]
    db close
    return [rowsCheck $ids]
}

# A second index on id (which is also the rowid), as for the C++ key index
# lookups; the lookups name it so that they go through it.
proc workload::prepare_hashlookup {file} {
    connect $file
    db eval {CREATE UNIQUE INDEX IF NOT EXISTS t_id ON t(id)}
    db close
}

proc workload::hashlookup {file ids} {
    connect $file -readonly true
    set found 0
    set lengthSum 0
    db transaction {
        foreach id $ids {
            db eval {SELECT name FROM t INDEXED BY t_id WHERE id = $id} {
                incr found
                incr lengthSum [string length $name]
            }
        }
    }
    db close
    return "$found $lengthSum"
}

proc workload::change {file changes} {
    connect $file
    db transaction {
        foreach {row id name score} $changes {
            db eval {UPDATE t SET name = $name, score = $score WHERE id = $id}
        }
    }
    db close
    return [expr {[llength $changes] / 4}]
}

proc workload::open {file row id} {
    connect $file -readonly true
    set name [db onecolumn {SELECT name FROM t WHERE id = $id}]
    db close
    return $name
}

bench::main $argv
