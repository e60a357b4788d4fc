mrlfx 1
// Square tiles with soft raised joints.
size 64 64
fill #707070
effect 42 3=2 4=2 5=3 11=50 6=2 10=12
