# A short tour of what the runtime offers a script: compression and a
# channel whose operations are carried out by a Tcl procedure.

load {} zlib
load {} rechan
load {} dizazadudu

puts "running in: [::tcl::vantpath]"

set text [string repeat "rizerizu carries its scripts in one file. " 50]
set packed [zlib compress $text]
puts "compressed [string length $text] bytes to [string length $packed]"
puts "crc32 [zlib crc32 $text], adler32 [zlib adler32 $text]"
puts "round trip intact: [expr {[zlib decompress $packed] eq $text}]"

# An upper-casing channel: whatever is written to it is collected here.
proc shout {op name args} {
    switch -- $op {
        write { append ::shouted [string toupper [lindex $args 0]]; string length [lindex $args 0] }
        default { return 0 }
    }
}
set ::shouted ""
set chan [rechan shout 4]
puts -nonewline $chan "hello from $chan"
close $chan
puts "\n$::shouted"

# The database: a view of people in a datafile, committed and read back.
set file [file join [expr {[info exists ::env(TMPDIR)] ? $::env(TMPDIR) : "/tmp"}] rizerizu-demo.dat]
file delete -force $file
dv::file open db $file
dv::view layout db.people {name age:I}
foreach {name age} {Ann 41 Bo 29 Cy 35} {
    dv::row append db.people name $name age $age
}
dv::file commit db
dv::file close db
dv::file open db $file -readonly
dv::loop c db.people { puts "[dv::get $c name] is [dv::get $c age]" }
puts "datafile: [file size $file] bytes"
dv::file close db
file delete $file
