# Helpers shared by the test scripts.

# Runs rizerizu as a child process with `script` as its script file and the
# given arguments; returns {exit-status stdout stderr}. `redirections` are
# extra exec words such as {<@ stdin} or {2>@1}.
proc runRizerizu {script args} {
    set file [tcltest::makeFile $script child[incr ::childScriptCounter].tcl]
    return [runRizerizuFile $file {*}$args]
}

proc runRizerizuFile {file args} {
    set out [tcltest::makeFile {} child-out.txt]
    set err [tcltest::makeFile {} child-err.txt]
    set status 0
    if {[catch {exec $::rizerizu $file {*}$args >$out 2>$err} msg opts]} {
        set status [lindex [dict get $opts -errorcode] 2]
        if {$status eq ""} { set status -1 }
    }
    return [list $status [readFile $out] [readFile $err]]
}

# Runs rizerizu with `input` on standard input and no script argument.
proc runRizerizuInteractive {input args} {
    set in [tcltest::makeFile $input child-in.txt]
    set out [tcltest::makeFile {} child-out.txt]
    set err [tcltest::makeFile {} child-err.txt]
    set status 0
    if {[catch {exec $::rizerizu {*}$args <$in >$out 2>$err} msg opts]} {
        set status [lindex [dict get $opts -errorcode] 2]
    }
    return [list $status [readFile $out] [readFile $err]]
}

proc readFile {name} {
    set f [open $name rb]
    set data [read $f]
    close $f
    return $data
}

# The lines a child script prints first to set up Tcl's library, which the
# runtime does not carry yet.
proc libraryPreamble {} {
    return [list source [file join $::hostTclLibrary init.tcl]]
}
