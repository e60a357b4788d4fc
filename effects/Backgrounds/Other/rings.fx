mrlfx 1
// Warm rings screened over deep blue.
size 128 128
fill #202048
// circles: 40 of them up to radius 30, 2 wide, mixed Screen
effect 2 3=5 4=40 5=30 7=2 17=80 14=2 15=0 8=255 9=200 10=120
