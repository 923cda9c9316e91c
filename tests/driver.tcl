# Runs one tcltest script inside rizerizu and exits non-zero when any test
# failed. Usage: rizerizu driver.tcl host-tcl-library test-file
#
# While the executable carries no Tcl library of its own, its boot script
# fails before Tcl's library is initialised; the driver then sources the
# build machine's library so that tcltest can be loaded.

lassign $argv hostLibrary testFile
if {[info procs tclInit] eq "" && [info procs unknown] eq ""} {
    set ::tcl_library $hostLibrary
    set ::auto_path [list $hostLibrary [file dirname $hostLibrary]]
    source [file join $hostLibrary init.tcl]
}
package require tcltest 2
# Each script gets its own scratch directory, so scripts can run in parallel.
set scratch [file join [pwd] scratch-[file rootname [file tail $testFile]]]
file delete -force $scratch
file mkdir $scratch
tcltest::configure -testdir [file dirname [file normalize $testFile]] -tmpdir $scratch \
    -verbose {body error}
set ::argv {}
set ::argc 0

# The executable under test and the library path test scripts may hand to
# child processes they start.
set ::rizerizu [info nameofexecutable]
set ::hostTclLibrary $hostLibrary

# A script that calls cleanupTests itself resets tcltest's counts; the
# failures counted until then are kept here, so none is lost.
set ::driverFailed 0
rename tcltest::cleanupTests tcltest::driverCleanupTests
proc tcltest::cleanupTests {args} {
    incr ::driverFailed $::tcltest::numTests(Failed)
    uplevel 1 [list tcltest::driverCleanupTests {*}$args]
}

source [file join [file dirname [info script]] helpers.tcl]
source $testFile

tcltest::cleanupTests
exit [expr {$::driverFailed > 0}]
