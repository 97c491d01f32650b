# The sixteen lines that testquorixc prints on the processor whose registers
# the peer reports. Every value is read the way the direct queries read it:
# straight from the leaf a field lies in, whatever the largest leaf says.
#
#   -v width=32|64      pointer width of the program
#   -v os_avx=1|0|leaf  whether the operating system enabled the SSE and AVX
#                       register state; "leaf": what leaf 0xD sub-leaf 0
#                       EAX reports
#   -v peer=COMMAND     asked as "COMMAND LEAF SUBLEAF" for missing leaves
# The normalized peer dump is the input.
{ take_line($0) }

END {
    ext = reg(hex("80000000"), 0, 0)
    ecx1 = reg(1, 0, 2)
    printf "testquorixc v1.02 (%dbit)\n\n", width
    printf "CPU Vendor:\t%s\n", vendor_text()
    printf "CPU Brand:\t%s\n", (ext >= hex("80000004") ? brand_text() : "")
    printf "LFuncStd:\t%sh\n", hex8(reg(0, 0, 0))
    printf "LFuncExt:\t%sh\n", hex8(ext)

    printf "MMX: %d\t// hw: %d\n", mmx_hw(), mmx_hw()
    printf "SSE: %d\t// hw: %d\n", sse_hw(), sse_hw()
    hw = 0
    if (bit(ecx1, 28)) hw = bit(reg(7, 0, 1), 5) ? 2 : 1
    usable = 0
    if (bit(ecx1, 27) && sse_avx_state(reg(13, 0, 0))) {
        os = os_avx == "leaf" ? sse_avx_state(reg(13, 0, 0)) : os_avx + 0
        if (os) usable = hw
    }
    printf "AVX: %d\t// hw: %d\n", usable, hw

    ecx_ext = reg(hex("80000001"), 0, 2)
    printf "SSE4A:\t%d\n", bit(ecx_ext, 6)
    printf "AES:\t%d\n", bit(ecx1, 25)
    printf "PCLMULQDQ:\t%d\n", bit(ecx1, 1)
    printf "F16C:\t%d\n", bit(ecx1, 29)
    printf "FMA:\t%d\n", bit(ecx1, 12)
    printf "FMA4:\t%d\n", bit(ecx_ext, 16)
    printf "XOP:\t%d\n", bit(ecx_ext, 11)
}
