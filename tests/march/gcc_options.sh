# The -m option by which GCC enables one of our instruction sets: the set's
# own name but for a few that GCC's options spell otherwise.
gcc_option_of_set() {
    case "$1" in
        cmpxchg16b) echo cx16 ;;
        lahf_lm) echo sahf ;;
        fxsave) echo fxsr ;;
        3dnowp) echo 3dnowa ;;
        *) echo "$1" ;;
    esac
}
