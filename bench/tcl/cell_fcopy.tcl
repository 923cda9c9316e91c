# fcopy from a channel on a bytes cell against fcopy between two files, on
# the same bytes:
#   rizerizu cell_fcopy.tcl WORKDIR ?MIB? ?REPS?
# The cell lies unchanged in a datafile opened read-only (memory-mapped),
# so the cell channel reads straight from the mapping. Both copies go to a
# file channel with Tcl's default channel buffers: a file in WORKDIR, where
# writing the target may cost most of the time, and /dev/null, which shows
# the reading side alone. The runs alternate; the medians and their ratio
# are printed.

lassign $argv work mib reps
if {$work eq ""} {
    puts stderr "usage: rizerizu cell_fcopy.tcl WORKDIR ?MIB? ?REPS?"
    exit 2
}
if {$mib eq ""} { set mib 100 }
if {$reps eq ""} { set reps 5 }
file mkdir $work
set source [file join $work fcopy-source.bin]
set datafile [file join $work fcopy-cell.dat]
set target [file join $work fcopy-target.bin]

# The source: MIB MiB of varied bytes.
set block ""
for {set i 0} {$i < 65536} {incr i} { append block [binary format I [expr {$i * 2654435761 & 0xFFFFFFFF}]] }
set out [open $source wb]
for {set i 0} {$i < $mib * 4} {incr i} { puts -nonewline $out $block }
close $out

# The cell, written through a cell channel and committed.
file delete $datafile
dv::file open db $datafile
dv::view layout db.files {contents:B}
dv::row append db.files
set in [open $source rb]
set ch [dv::channel db.files!0 contents write]
fconfigure $ch -translation binary
fcopy $in $ch
close $in
close $ch
dv::file close db
dv::file open db $datafile -readonly

proc copyFile {source target} {
    set in [open $source rb]
    set out [open $target wb]
    set t [clock microseconds]
    set n [fcopy $in $out]
    close $out
    set t [expr {[clock microseconds] - $t}]
    close $in
    return [list $t $n]
}

proc copyCell {target} {
    set in [dv::channel db.files!0 contents]
    fconfigure $in -translation binary
    set out [open $target wb]
    set t [clock microseconds]
    set n [fcopy $in $out]
    close $out
    set t [expr {[clock microseconds] - $t}]
    close $in
    return [list $t $n]
}

proc median {values} {
    set sorted [lsort -integer $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}

proc measure {source target mib reps} {
    set fileTimes {}
    set cellTimes {}
    for {set r 0} {$r < $reps} {incr r} {
        lassign [copyFile $source $target] t n
        if {$n != $mib * 1048576} { error "file copy moved $n bytes" }
        lappend fileTimes $t
        lassign [copyCell $target] t n
        if {$n != $mib * 1048576} { error "cell copy moved $n bytes" }
        lappend cellTimes $t
    }
    set f [median $fileTimes]
    set c [median $cellTimes]
    puts [format "fcopy of %d MiB to %s, median of %d runs" $mib $target $reps]
    puts [format "  file to file: %8.1f ms  (%.0f MB/s)" [expr {$f / 1000.0}] [expr {$mib * 1.048576e6 / $f}]]
    puts [format "  cell to file: %8.1f ms  (%.0f MB/s)" [expr {$c / 1000.0}] [expr {$mib * 1.048576e6 / $c}]]
    puts [format "  ratio (cell time / file time): %.2f" [expr {double($c) / $f}]]
}

measure $source $target $mib $reps
measure $source /dev/null $mib $reps
dv::file close db
file delete $source $datafile $target
