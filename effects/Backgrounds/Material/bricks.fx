mrlfx 1
// Red bricks in running bond with light mortar.
size 128 64
fill #9C4A32
noise 11 20
// pattern: 4 x 4 bricks, brick kind, mortar 3 wide, mixed Middle
effect 42 3=4 4=4 5=3 11=80 6=1 10=1
