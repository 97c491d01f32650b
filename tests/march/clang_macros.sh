# The predefined macro by which Clang says that one of our instruction sets
# is enabled: the set's name in capitals, its dots and hyphens underscores,
# but for a few that Clang spells otherwise. Clang 14 wrote the AMX macros
# without their underscore; both spellings are given, one a line.
clang_macros_of_set() {
    case "$1" in
        cmpxchg16b) echo __GCC_HAVE_SYNC_COMPARE_AND_SWAP_16 ;;
        lahf_lm) echo __LAHF_SAHF__ ;;
        fxsave) echo __FXSR__ ;;
        3dnow) echo __3dNOW__ ;;
        3dnowp) echo __3dNOW_A__ ;;
        apxf) echo __APX_F__ ;;
        amx-*)
            local rest=${1#amx-}
            echo "__AMX_${rest^^}__"
            echo "__AMX${rest^^}__" ;;
        *) local upper=${1^^}; upper=${upper//[.-]/_}; echo "__${upper}__" ;;
    esac
}

# Clang's feature macros beyond our sets, each with the set of ours that
# holds it ("-" where none need be usable: an instruction of the kernel's,
# or one that only its intrinsic emits).
clang_macro_beyond_sets() {
    case "$1" in
        __CRC32__) echo sse4.2 ;;                  # SSE4.2's CRC32
        __EVEX256__ | __EVEX512__) echo avx512f ;;  # AVX-512's vector lengths
        __INVPCID__) echo - ;;                      # the kernel's
        __RDPRU__) echo - ;;                        # an intrinsic's
        *) return 1 ;;
    esac
}
