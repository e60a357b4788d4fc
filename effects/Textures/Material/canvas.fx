mrlfx 1
// Woven canvas: a fine soft grid over grain.
size 64 64
fill #808080
noise 3 20
effect 42 3=16 4=16 6=2 5=2 11=40 10=1
