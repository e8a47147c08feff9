; The sample's assembler source: two objects for two core types.
; ".object NAME CONFIG" starts an object; a line "label:" marks an entry point.
.object boot CORE_A
start:
    MOV  R1, R0
    CALL main
    RET
main:
    LD   R2, [R1]
    RET
.object vectors CORE_B
add4:
    VLD  V0, [R1]
    VADD V0, V0, V1
    VST  [R1], V0
    RET
