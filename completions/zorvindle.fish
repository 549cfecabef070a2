# fish completion for zorvindle: the options, the values of --format, and
# file names elsewhere. Installed in fish's vendor_completions.d.

complete -c zorvindle -l steps -x -d 'steps of the lattice and oscillator modes (default 30)'
complete -c zorvindle -l kuramoto -d 'oscillator mode: eight Kuramoto oscillators'
complete -c zorvindle -l m0 -d 'circle mode: the coordinate only'
complete -c zorvindle -l coupling -x -d 'how strongly the elements pull on each other'
complete -c zorvindle -l dt -x -d "the oscillators' integration step (default 0.01)"
complete -c zorvindle -l state -d 'print the final state itself instead of its summary'
complete -c zorvindle -l trace -d 'print a line after each step count'
complete -c zorvindle -l format -x -a 'fixed exact hex' -d 'how the values are written'
complete -c zorvindle -l header -d 'print a first line of column names'
complete -c zorvindle -l all -d 'process every number, not only the first 65536'
complete -c zorvindle -l jobs -x -d 'compute the lines in N threads (0: one per CPU)'
complete -c zorvindle -l shard -x -d 'read part K of N of the file on standard input'
complete -c zorvindle -l strict -d 'report bad numbers and options, and fail on them'
complete -c zorvindle -l help -d 'show the help and exit'
complete -c zorvindle -l version -d 'show the version and exit'
