mrlfx 1
// Plain grain.
size 64 64
fill #808080
noise 1 60
