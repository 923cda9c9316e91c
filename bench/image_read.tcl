# bench/image_read.tcl: reading a file from a mounted image against reading
# the same bytes from a native file in the page cache.
#
#   build/rizerizu bench/image_read.tcl ?--mib M? ?--reps R? ?--work DIR?
#
# Writes an M MiB file (default 10) of bytes that do not compress, stores
# it plain in an image datafile, mounts the image read-only, then reads the
# whole file R times (default 15) each way, alternating, each read through
# `open`/`read`/`close` in binary mode. Prints the median times and the
# ratio image/native (below 2.0 is the goal).

array set opt {--mib 10 --reps 15 --work {}}
array set opt $argv
if {$opt(--work) eq ""} { set opt(--work) [file join [pwd] bench-image-work] }
file mkdir $opt(--work)
set native [file join $opt(--work) native.bin]
set datafile [file join $opt(--work) image.dvf]
set mount [file join $opt(--work) mnt]

load {} Zu4rez

proc writeFile {name data} {
    set f [open $name wb]
    puts -nonewline $f $data
    close $f
}

proc readWhole {name} {
    set f [open $name rb]
    fconfigure $f -buffersize 1048576
    set data [read $f]
    close $f
    return [string length $data]
}

# Bytes from a multiplicative sequence: no runs that zlib would shrink.
set block {}
for {set i 0} {$i < 65536} {incr i} {
    append block [binary format Iu [expr {($i * 2654435761) & 0xFFFFFFFF}]]
}
set data [string repeat $block [expr {$opt(--mib) * 4}]]
writeFile $native $data

file delete $datafile
dv::file open img $datafile
dv::view layout img.dirs {name parent:I {files {name size:I date:L contents:B}}}
dv::row append img.dirs name "" parent -1
dv::row append img.dirs!0.files name data.bin size [string length $data] \
    date [clock seconds] contents $data
dv::file commit img
dv::file close img
unset data block

rizerizu::mount -readonly $datafile $mount
set inImage [file join $mount data.bin]
if {[readWhole $inImage] != [readWhole $native]} { error "sizes differ" }

proc median {values} {
    set sorted [lsort -real $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}

set nativeTimes {}
set imageTimes {}
for {set r 0} {$r < $opt(--reps)} {incr r} {
    lappend nativeTimes [lindex [time {readWhole $native}] 0]
    lappend imageTimes [lindex [time {readWhole $inImage}] 0]
}
rizerizu::unmount $mount
set n [median $nativeTimes]
set m [median $imageTimes]
puts [format "%d MiB, %d reps: native %.1f ms, image %.1f ms, ratio image/native %.2f" \
    $opt(--mib) $opt(--reps) [expr {$n / 1000.0}] [expr {$m / 1000.0}] [expr {double($m) / $n}]]
file delete -force $opt(--work)
