# The chart of bench/results.md: the ratio ours/SQLite of each workload at
# the C++ and the Tcl level, as bars growing from 1.0 on a logarithmic
# axis (down: we are faster or smaller; up: SQLite is). bench/run calls it
# with
#   gnuplot -e "datafile='...'; outfile='...'; rows='...'" ratios.gp
# where datafile has one line per workload: label, C++ ratio, Tcl ratio
# ("NaN" where there is none).

set terminal pngcairo size 1400,620 font "sans,10"
set output outfile
# The title stands above the key, which stands above the plot.
set label 1 sprintf("Ours / SQLite at %s rows, median of alternating runs (below 1.0: we are faster or smaller)", rows) \
    at screen 0.5, screen 0.965 center font "sans,11"
set tmargin 6
set logscale y 10
set ytics ("0.01" 0.01, "0.02" 0.02, "0.05" 0.05, "0.1" 0.1, "0.2" 0.2, "0.5" 0.5, \
           "1" 1, "2" 2, "5" 5, "10" 10, "20" 20, "50" 50, "100" 100, "200" 200, \
           "500" 500, "1000" 1000)
set grid ytics
set ylabel "ratio ours / SQLite (log scale)"
set xtics rotate by -25 noenhanced
set key at screen 0.5, screen 0.915 center top horizontal noenhanced
set datafile missing "NaN"
set style fill solid 0.85 border -1
set offsets 0.6, 0.6, 0, 0
set bmargin 9
# Room on the right for the end of the last, slanted label.
set rmargin 19
lo(r) = r < 1 ? r : 1
hi(r) = r < 1 ? 1 : r
label(r) = sprintf(r < 0.1 ? "%.3f" : "%.2f", r)
set arrow from graph 0, first 1 to graph 1, first 1 nohead lw 2 lc rgb "black" front
plot datafile using ($0 - 0.19):2:($0 - 0.36):($0 - 0.02):(lo($2)):(hi($2)):xtic(1) \
       with boxxyerror title "C++: engine API vs SQLite C API" lc rgb "#3366aa", \
     '' using ($0 + 0.19):3:($0 + 0.02):($0 + 0.36):(lo($3)):(hi($3)) \
       with boxxyerror title "Tcl: rizerizu dv:: vs tclsh + SQLite binding" lc rgb "#dd8833", \
     '' using ($0 - 0.19):($2 < 1 ? $2 / 1.25 : $2 * 1.25):(label($2)) \
       with labels font "sans,8" notitle, \
     '' using ($0 + 0.19):($3 < 1 ? $3 / 1.25 : $3 * 1.25):(label($3)) \
       with labels font "sans,8" notitle
