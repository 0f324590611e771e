~VERSION INFORMATION
 VERS.                          2.0 :   CWLS log ASCII Standard -VERSION 2.0
 WRAP.                          YES :   Multiple lines per depth step
~WELL INFORMATION
 STRT.FT                 910.0000 :
 STOP.FT                 909.0000 :
 STEP.FT                  -0.5000 :
 NULL.                  -999.2500 :   Null value
 WELL.                   WRAP-7   :   Well name
 API .                 42-123-45678 : API number
~CURVE INFORMATION
 DEPT.FT                          :   Depth
 DT  .US/F                        :   1 Sonic Travel Time
 RHOB.G/C3                        :   2 Density-Bulk Density
 NPHI.V/V                         :   3 Porosity -Neutron
 RX0 .OHMM                        :   4 Resistivity -Rxo
 RESS.OHMM                        :   5 Resistivity -Shallow
~A Log data section
910.000000
  -999.2500     2.6920     0.1810  -999.2500
     3.5000
909.500000
   124.0000     2.6940     0.1740    22.1000
    -999.25
909.000000
   125.5000     2.7000     0.1700    23.5000
     4.2500
