# Log of a borehole with gaps; the null value is not the usual one.
~Version
VERS.   2.0 : version
WRAP.   NO  : one line per step
# the well
~Well
STRT .M     0.5 : first
STOP .M     2.5 : last
STEP .M     0.5 : step
NULL .   -9999  : null
WELL .  BH-NULLS 01 : the well
UWI  .  77-001 : unique id
~Curve
DEPT .M      : depth
GR   .GAPI   : gamma ray
SP   .MV     : spontaneous potential
~Parameter
EKB .M 101.5 : kelly bushing
~A
0.5	12.25	-9999
1.0	-9999	-41.5
1.5	14.0	-40.25
2.0	-9999	-9999
2.5	1.5e2	-3.75e1
