mrlfx 1
// Grey stone: a rough plasma shading a warm grey, with grain.
size 128 128
fill #A09888
// plasma, roughness 200, fixed white, mixed Shade
effect 5 3=3 4=200 11=9 12=1 5=255 6=255 7=255
noise 5 12
// cross-faded at the edges so that tiles join without a seam
effect 52 3=32
