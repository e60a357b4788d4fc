mrlfx 1
// Bark: long bent fibres in light greys on dark grey.
size 128 128
fill #505050
effect 59 3=4 4=100 5=200 6=0 12=2 7=2 11=30 16=12 8=210 9=210 10=210
