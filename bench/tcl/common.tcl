# What the Tcl-level workload scripts share: reading the data that bench_gen
# wrote, timing the workload, and printing the result line the benchmark
# driver reads. A workload script defines one proc per workload in the
# namespace workload,
#   load file rows | scan file | column file | lookup file ids |
#   change file changes | open file row id | selexact file name |
#   selrange file lo hi | selsort file | hashlookup file ids
# each returning its check text (see ../workload.h), and a proc
# workload::describe returning one line that names what is measured. A
# workload may also have a proc workload::prepare_WORKLOAD file, run before
# the clock starts (hashlookup builds its index there). The script ends
# with
#   bench::main $argv
# Usage of such a script: SCRIPT WORKLOAD FILE DATADIR, or SCRIPT describe

namespace eval bench {}

# The rows as a flat list id name score ..., ids as integers and scores as
# doubles, so that no contender has to convert text.
proc bench::readRows {dir} {
    set rows {}
    foreach line [readLines $dir/rows.tsv] {
        lassign [split $line \t] id name score
        lappend rows [expr {int($id)}] $name [expr {double($score)}]
    }
    return $rows
}

proc bench::readLookups {dir} {
    set ids {}
    foreach line [readLines $dir/lookups.txt] {
        lappend ids [expr {int($line)}]
    }
    return $ids
}

# The changes as a flat list row id name score ...
proc bench::readChanges {dir} {
    set changes {}
    foreach line [readLines $dir/changes.tsv] {
        lassign [split $line \t] row id name score
        lappend changes [expr {int($row)}] [expr {int($id)}] $name [expr {double($score)}]
    }
    return $changes
}

# The input of the select workloads, read from the rows before the clock
# starts: the name of the probe row (the row that workload open reads) and
# the ids of the rows at a quarter and at 35% of the table, which bound a
# range of about a tenth of the rows.
proc bench::readSelection {dir} {
    set rows 0
    set in [open $dir/rows.tsv r]
    while {[gets $in line] >= 0} { incr rows }
    close $in
    set probeRow [lindex [split [lindex [readLines $dir/probe.txt] 0] \t] 0]
    set wanted [dict create $probeRow name [expr {$rows / 4}] lo \
        [expr {$rows * 35 / 100}] hi]
    set in [open $dir/rows.tsv r]
    set row 0
    while {[gets $in line] >= 0} {
        if {[dict exists $wanted $row]} {
            lassign [split $line \t] id name
            set key [dict get $wanted $row]
            set found($key) [expr {$key eq "name" ? $name : int($id)}]
        }
        incr row
    }
    close $in
    return [list $found(name) $found(lo) $found(hi)]
}

proc bench::readLines {path} {
    set in [open $path r]
    set text [read $in]
    close $in
    return [split [string trimright $text \n] \n]
}

# The number after key in a /proc file of "key value" lines, or 0.
proc bench::procField {path key} {
    if {[catch {open $path r} in]} { return 0 }
    set value 0
    while {[gets $in line] >= 0} {
        if {[string match "$key*" $line]} {
            set value [lindex $line 1]
            break
        }
    }
    close $in
    return $value
}

# Nanoseconds this thread has run on a processor, or 0. Tcl has no CPU
# clock of its own, so this reads the kernel's count, which may lag by up
# to one scheduler tick (a few milliseconds).
proc bench::cpuNanoseconds {} {
    if {[catch {open /proc/thread-self/schedstat r} in]} { return 0 }
    set value [lindex [read $in] 0]
    close $in
    return [expr {[string is wideinteger -strict $value] ? $value : 0}]
}

# Starts the clock; resets the peak resident size first so that the peak
# seen at the end belongs to the workload.
proc bench::start {} {
    variable probe
    catch {
        set out [open /proc/self/clear_refs w]
        puts -nonewline $out 5
        close $out
    }
    set probe(rss0) [procField /proc/self/status VmRSS:]
    set probe(wchar0) [procField /proc/self/io wchar:]
    set probe(cpu0) [cpuNanoseconds]
    set probe(began) [clock microseconds]
}

proc bench::stop {} {
    variable probe
    set probe(us) [expr {[clock microseconds] - $probe(began)}]
    set probe(cpu) [expr {([cpuNanoseconds] - $probe(cpu0)) / 1000}]
    set probe(hwm) [procField /proc/self/status VmHWM:]
    set probe(wchar) [expr {[procField /proc/self/io wchar:] - $probe(wchar0)}]
}

proc bench::report {check} {
    variable probe
    return "result us=$probe(us) cpu=$probe(cpu) rss0=$probe(rss0) hwm=$probe(hwm)\
        wchar=$probe(wchar) check=$check"
}

# Reads the workload's input, runs the workload between start and stop and
# prints the result line; an error goes to stderr with exit status 1.
proc bench::main {argv} {
    if {$argv eq "describe"} {
        puts [workload::describe]
        return
    }
    if {[llength $argv] != 3} {
        puts stderr "usage: [file tail [info script]] WORKLOAD FILE DATADIR"
        exit 2
    }
    lassign $argv workload file dir
    switch -- $workload {
        load {
            set args [list [readRows $dir]]
            foreach suffix {"" -journal -wal -shm} { file delete $file$suffix }
        }
        scan - column { set args {} }
        lookup { set args [list [readLookups $dir]] }
        change { set args [list [readChanges $dir]] }
        open { set args [split [string trim [lindex [readLines $dir/probe.txt] 0]] \t] }
        selexact { set args [lrange [readSelection $dir] 0 0] }
        selrange { set args [lrange [readSelection $dir] 1 2] }
        selsort { set args {} }
        hashlookup { set args [list [readLookups $dir]] }
        default {
            puts stderr "unknown workload: $workload"
            exit 2
        }
    }
    if {[info procs ::workload::prepare_$workload] ne ""} {
        workload::prepare_$workload $file
    }
    start
    set failed [catch {workload::$workload $file {*}$args} check options]
    stop
    if {$failed} {
        puts stderr "error: [dict get $options -errorinfo]"
        exit 1
    }
    puts [report $check]
}
