# A LAS 2.0 file with comments, nulls and a blank line inside the data
~VERSION INFORMATION
 VERS.                  2.0 :   CWLS LOG ASCII STANDARD - VERSION 2.0
 WRAP.                  NO  :   ONE LINE PER DEPTH STEP
~WELL INFORMATION
#MNEM.UNIT              DATA                       DESCRIPTION
 STRT.M              1670.0000                :   START DEPTH
 STOP.M              1669.0000                :   STOP DEPTH
 STEP.M                -0.5000                :   STEP
 NULL.                -999.25                 :   NULL VALUE
 COMP.             ANY OIL COMPANY INC.       :   COMPANY
 WELL.             AAAAA_2                    :   WELL
 FLD .             WILDCAT                    :   FIELD
 DATE.             13/12/1986 10:15:30        :   LOG DATE
 UWI .             100123401234W500           :   UNIQUE WELL ID
~CURVE INFORMATION
 DEPT.M                      :  1  DEPTH
 DT  .US/M                   :  2  SONIC TRANSIT TIME
 RHOB.K/M3                   :  3  BULK DENSITY
 NPHI.V/V                    :  4  NEUTRON POROSITY
~PARAMETER INFORMATION
 BHT .DEGC            35.5000 :   BOTTOM HOLE TEMPERATURE
 MDEN.KG/M3         2710.0000 :   LOGGING MATRIX DENSITY
~OTHER
     Note: The logging tools became stuck at 625 metres causing the
     data between 625 metres and 615 metres to be invalid.
~A  DEPTH     DT       RHOB     NPHI
1670.000   123.450 2550.000    0.450
1669.500   -999.25 2551.500    0.451

1669.000   125.125 -999.25    -0.5e-1


