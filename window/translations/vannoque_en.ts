<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TForm1</name>
    <message>
        <source>Vannoque(byQuorvane)</source>
        <translation>Vannoque(byQuorvane)</translation>
    </message>
    <message>
        <source>计算方法</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>SDOF单自由度系统</source>
        <translation>SDOF system</translation>
    </message>
    <message>
        <source>刚度K(kN/m)</source>
        <translation>Stiffness K (kN/m)</translation>
    </message>
    <message>
        <source>质量(ton)</source>
        <translation>Mass (ton)</translation>
    </message>
    <message>
        <source>地震波时间间隔(sec)</source>
        <translation>Record time step (sec)</translation>
    </message>
    <message>
        <source>阻尼比</source>
        <translation>Damping ratio</translation>
    </message>
    <message>
        <source>时程步数</source>
        <translation>Time steps</translation>
    </message>
    <message>
        <source>地震波放大系数</source>
        <translation>Record scale factor</translation>
    </message>
    <message>
        <source>结构自振圆频率wn</source>
        <translation>Circular frequency wn</translation>
    </message>
    <message>
        <source>结构自振周期Tn(sec)</source>
        <translation>Natural period Tn (sec)</translation>
    </message>
    <message>
        <source>计算时程</source>
        <translation>Time history</translation>
    </message>
    <message>
        <source>导入地震波</source>
        <translation>Import record</translation>
    </message>
    <message>
        <source>导出结果文本</source>
        <translation>Export results</translation>
    </message>
    <message>
        <source>时程分析</source>
        <translation>Time history</translation>
    </message>
    <message>
        <source>地震波数据</source>
        <translation>Ground motion</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>mm/sec^2</source>
        <translation>mm/sec^2</translation>
    </message>
    <message>
        <source>位移结果</source>
        <translation>Displacement</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>基底剪力结果</source>
        <translation>Base shear</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>生成反应谱</source>
        <translation>Response spectrum</translation>
    </message>
    <message>
        <source>加速度反应谱</source>
        <translation>Accel. spectrum</translation>
    </message>
    <message>
        <source>对数周期轴 log T</source>
        <translation>Log period axis</translation>
    </message>
    <message>
        <source>位移谱</source>
        <translation>Displ. spectrum</translation>
    </message>
    <message>
        <source>开始周期(T Start)</source>
        <translation>T start (sec)</translation>
    </message>
    <message>
        <source>结束周期(T end)</source>
        <translation>T end (sec)</translation>
    </message>
    <message>
        <source>周期间隔 dT(sec)</source>
        <translation>Step dT (sec)</translation>
    </message>
    <message>
        <source>生成加速度反应谱</source>
        <translation>Compute spectrum</translation>
    </message>
    <message>
        <source>导出反应谱文本</source>
        <translation>Export spectrum</translation>
    </message>
    <message>
        <source>Duhamel积分法</source>
        <translation>Duhamel integral</translation>
    </message>
    <message>
        <source>Nigam精确方法</source>
        <translation>Nigam exact method</translation>
    </message>
</context>
<context>
    <name>vannoque::Charts</name>
    <message>
        <source>step</source>
        <translation>step</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>target</source>
        <translation>target</translation>
    </message>
    <message>
        <source>mean of %1 record</source>
        <translation>mean of %1 record</translation>
    </message>
    <message>
        <source>mean of %1 records</source>
        <translation>mean of %1 records</translation>
    </message>
    <message>
        <source>Period T (s)</source>
        <translation>Period T (s)</translation>
    </message>
    <message>
        <source>Pseudo-spectral acceleration PSA (g)</source>
        <translation>Pseudo-spectral acceleration PSA (g)</translation>
    </message>
    <message>
        <source>%1 scaled records</source>
        <translation>%1 scaled records</translation>
    </message>
    <message>
        <source>scaling range %1–%2 s</source>
        <translation>scaling range %1–%2 s</translation>
    </message>
    <message>
        <source>matched at T1 = %1 s</source>
        <translation>matched at T1 = %1 s</translation>
    </message>
    <message>
        <source>mean of %1 pair</source>
        <translation>mean of %1 pair</translation>
    </message>
    <message>
        <source>mean of %1 pairs</source>
        <translation>mean of %1 pairs</translation>
    </message>
</context>
<context>
    <name>vannoque::Commands</name>
    <message>
        <source>地震波数据</source>
        <translation>Ground motion</translation>
    </message>
    <message>
        <source>地震波数据 — ground acceleration × 地震波放大系数</source>
        <translation>Ground motion — ground acceleration × record scale factor</translation>
    </message>
    <message>
        <source>位移结果</source>
        <translation>Displacement</translation>
    </message>
    <message>
        <source>位移结果 — relative displacement</source>
        <translation>Displacement — relative displacement</translation>
    </message>
    <message>
        <source>基底剪力结果</source>
        <translation>Base shear</translation>
    </message>
    <message>
        <source>基底剪力结果 — base-shear coefficient</source>
        <translation>Base shear — base-shear coefficient</translation>
    </message>
    <message>
        <source>位移谱</source>
        <translation>Displ. spectrum</translation>
    </message>
    <message>
        <source>位移谱 SD — peak relative displacement</source>
        <translation>Displacement spectrum SD — peak relative displacement</translation>
    </message>
    <message>
        <source>加速度反应谱 SA</source>
        <translation>Acceleration SA</translation>
    </message>
    <message>
        <source>加速度反应谱 SA — peak absolute acceleration</source>
        <translation>Acceleration spectrum SA — peak absolute acceleration</translation>
    </message>
    <message>
        <source>加速度反应谱 PSA</source>
        <translation>Acceleration PSA</translation>
    </message>
    <message>
        <source>加速度反应谱 PSA — peak pseudo-acceleration</source>
        <translation>Acceleration spectrum PSA — peak pseudo-acceleration</translation>
    </message>
    <message>
        <source>Line</source>
        <comment>what the progress counts</comment>
        <translation>Line</translation>
    </message>
    <message>
        <source>Only one record file can be imported at a time; %1 were dropped</source>
        <translation>Only one record file can be imported at a time; %1 were dropped</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a record file</source>
        <translation>&quot;%1&quot; is a folder, not a record file</translation>
    </message>
    <message>
        <source>Step</source>
        <comment>what the progress counts</comment>
        <translation>Step</translation>
    </message>
    <message>
        <source>Period</source>
        <comment>what the progress counts</comment>
        <translation>Period</translation>
    </message>
    <message>
        <source>record in memory</source>
        <translation>record in memory</translation>
    </message>
    <message>
        <source>%1 is %2; it must be %3</source>
        <translation>%1 is %2; it must be %3</translation>
    </message>
    <message>
        <source>greater than 0</source>
        <translation>greater than 0</translation>
    </message>
    <message>
        <source>at least 0 and less than 1 (%1 for 5 %)</source>
        <translation>at least 0 and less than 1 (%1 for 5 %)</translation>
    </message>
    <message>
        <source>at least %1, %2</source>
        <translation>at least %1, %2</translation>
    </message>
    <message>
        <source> (fewer than 2 samples)</source>
        <translation> (fewer than 2 samples)</translation>
    </message>
    <message>
        <source> (the record is zero throughout)</source>
        <translation> (the record is zero throughout)</translation>
    </message>
    <message>
        <source>Add records and compute the suite.</source>
        <translation>Add records and compute the suite.</translation>
    </message>
    <message>
        <source>; at T1 = %1 s, mean = %2 × target</source>
        <translation>; at T1 = %1 s, mean = %2 × target</translation>
    </message>
    <message>
        <source>; T1 = %1 s lies outside the grid</source>
        <translation>; T1 = %1 s lies outside the grid</translation>
    </message>
    <message>
        <source>compute the suite before saving it</source>
        <translation>compute the suite before saving it</translation>
    </message>
    <message>
        <source>no record of the suite is selected</source>
        <translation>no record of the suite is selected</translation>
    </message>
    <message>
        <source>Saved under a numbered name, as an earlier record has its name: </source>
        <translation>Saved under a numbered name, as an earlier record has its name: </translation>
    </message>
    <message>
        <source>add records to the suite first</source>
        <translation>add records to the suite first</translation>
    </message>
    <message>
        <source>not scaled</source>
        <translation>not scaled</translation>
    </message>
    <message>
        <source>least squares over %1</source>
        <translation>least squares over %1</translation>
    </message>
    <message>
        <source>matched at %1 s</source>
        <translation>matched at %1 s</translation>
    </message>
    <message>
        <source>%1 of %2 record, %3; </source>
        <translation>%1 of %2 record, %3; </translation>
    </message>
    <message>
        <source>%1 of %2 records, %3; </source>
        <translation>%1 of %2 records, %3; </translation>
    </message>
    <message>
        <source>no record is selected, so there is no mean</source>
        <translation>no record is selected, so there is no mean</translation>
    </message>
    <message>
        <source>mean ≥ %1 × target over %2 (lowest at %3 s)</source>
        <translation>mean ≥ %1 × target over %2 (lowest at %3 s)</translation>
    </message>
    <message>
        <source>pass</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>fail</source>
        <translation>fail</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>not checked</translation>
    </message>
    <message>
        <source>left to the model</source>
        <translation>left to the model</translation>
    </message>
    <message>
        <source>PGA scaled to %1 g</source>
        <translation>PGA scaled to %1 g</translation>
    </message>
    <message>
        <source> (GB 50011-2010 Table 5.1.2-2)</source>
        <translation> (GB 50011-2010 Table 5.1.2-2)</translation>
    </message>
    <message>
        <source>, the second component to 0.85 of it</source>
        <translation>, the second component to 0.85 of it</translation>
    </message>
    <message>
        <source> on the pairs&apos; %1</source>
        <translation> on the pairs&apos; %1</translation>
    </message>
    <message>
        <source>, then × %1, the smallest common multiplier with which the mean meets %2</source>
        <translation>, then × %1, the smallest common multiplier with which the mean meets %2</translation>
    </message>
    <message>
        <source>%1 of %2 pair, %3; </source>
        <translation>%1 of %2 pair, %3; </translation>
    </message>
    <message>
        <source>%1 of %2 pairs, %3; </source>
        <translation>%1 of %2 pairs, %3; </translation>
    </message>
    <message>
        <source>%1 of %2 records and pairs, %3; </source>
        <translation>%1 of %2 records and pairs, %3; </translation>
    </message>
    <message>
        <source>not checked: %1</source>
        <translation>not checked: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>; worst ratio %1 at %2 s</source>
        <translation>; worst ratio %1 at %2 s</translation>
    </message>
    <message>
        <source>; %1 fails</source>
        <translation>; %1 fails</translation>
    </message>
    <message>
        <source>; %1 is not checked</source>
        <translation>; %1 is not checked</translation>
    </message>
    <message>
        <source>; the base shears are left to the structural model</source>
        <translation>; the base shears are left to the structural model</translation>
    </message>
    <message>
        <source>; ratio %1 at %2 s, bound %3</source>
        <translation>; ratio %1 at %2 s, bound %3</translation>
    </message>
    <message>
        <source>%1: factor %2 lies outside the limits %3, yet it is selected</source>
        <translation>%1: factor %2 lies outside the limits %3, yet it is selected</translation>
    </message>
    <message>
        <source>%1: factor %2 lies outside the limits %3, so it was not selected</source>
        <translation>%1: factor %2 lies outside the limits %3, so it was not selected</translation>
    </message>
    <message>
        <source>%1 already holds a suite (suite.csv); saving again would replace it</source>
        <translation>%1 already holds a suite (suite.csv); saving again would replace it</translation>
    </message>
    <message>
        <source>the suite gives no period range to match over</source>
        <translation>the suite gives no period range to match over</translation>
    </message>
    <message>
        <source>compute the suite before matching it</source>
        <translation>compute the suite before matching it</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>%1 record matched to the target over %2–%3 s (misfit max %4, RMS %5): </source>
        <translation>%1 record matched to the target over %2–%3 s (misfit max %4, RMS %5): </translation>
    </message>
    <message>
        <source>%1 records matched to the target over %2–%3 s (largest misfit max %4, RMS %5): </source>
        <translation>%1 records matched to the target over %2–%3 s (largest misfit max %4, RMS %5): </translation>
    </message>
    <message>
        <source>matching range %1–%2 s</source>
        <translation>matching range %1–%2 s</translation>
    </message>
    <message>
        <source>%1 matched records</source>
        <translation>%1 matched records</translation>
    </message>
    <message>
        <source>pairs made: %1</source>
        <translation>pairs made: %1</translation>
    </message>
    <message>
        <source>left out as vertical: %1</source>
        <translation>left out as vertical: %1</translation>
    </message>
    <message>
        <source>%1 pair matched to the target over %2–%3 s (misfit max %4, RMS %5): </source>
        <translation>%1 pair matched to the target over %2–%3 s (misfit max %4, RMS %5): </translation>
    </message>
    <message>
        <source>%1 pairs matched to the target over %2–%3 s (largest misfit max %4, RMS %5): </source>
        <translation>%1 pairs matched to the target over %2–%3 s (largest misfit max %4, RMS %5): </translation>
    </message>
</context>
<context>
    <name>vannoque::FileDialog</name>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>Records (*.txt *.dat *.csv *.AT2 *.at2 *.EW *.NS *.UD *.EW? *.NS? *.UD? *.V1 *.V2 *.v1 *.v2 *.V2c *.V1A *.V2A *.ASC *.asc *.mseed *.miniseed *.sac *.SAC)</source>
        <translation>Records (*.txt *.dat *.csv *.AT2 *.at2 *.EW *.NS *.UD *.EW? *.NS? *.UD? *.V1 *.V2 *.v1 *.v2 *.V2c *.V1A *.V2A *.ASC *.asc *.mseed *.miniseed *.sac *.SAC)</translation>
    </message>
</context>
<context>
    <name>vannoque::Language</name>
    <message>
        <source>language name</source>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>vannoque::SuitePage</name>
    <message>
        <source>Add records…</source>
        <translation>Add records…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Units of a record file that does not state them; g is standard gravity, %1 mm/s², here</source>
        <translation>Units of a record file that does not state them; g is standard gravity, %1 mm/s², here</translation>
    </message>
    <message>
        <source>Record units</source>
        <translation>Record units</translation>
    </message>
    <message>
        <source>Target file</source>
        <translation>Target file</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>frequent</source>
        <translation>frequent</translation>
    </message>
    <message>
        <source>rare</source>
        <translation>rare</translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation>Intensity</translation>
    </message>
    <message>
        <source>Site class</source>
        <translation>Site class</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Earthquake</source>
        <translation>Earthquake</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Ground</source>
        <translation>Ground</translation>
    </message>
    <message>
        <source>period_s, Sa_g file</source>
        <translation>period_s, Sa_g file</translation>
    </message>
    <message>
        <source>a:b:step, log:a:b:n or a list such as %1</source>
        <translation>a:b:step, log:a:b:n or a list such as %1</translation>
    </message>
    <message>
        <source>least squares Ta–Tb</source>
        <translation>least squares Ta–Tb</translation>
    </message>
    <message>
        <source>match at T1</source>
        <translation>match at T1</translation>
    </message>
    <message>
        <source>records to select, 0 for every record</source>
        <translation>records to select, 0 for every record</translation>
    </message>
    <message>
        <source>Damping ratio</source>
        <translation>Damping ratio</translation>
    </message>
    <message>
        <source>Periods (s)</source>
        <translation>Periods (s)</translation>
    </message>
    <message>
        <source>Scale by</source>
        <translation>Scale by</translation>
    </message>
    <message>
        <source>K (0 = all)</source>
        <translation>K (0 = all)</translation>
    </message>
    <message>
        <source>Compute suite</source>
        <translation>Compute suite</translation>
    </message>
    <message>
        <source>Save suite…</source>
        <translation>Save suite…</translation>
    </message>
    <message>
        <source>PSA in g = %1 mm/s² (standard gravity); Nigam–Jennings.</source>
        <translation>PSA in g = %1 mm/s² (standard gravity); Nigam–Jennings.</translation>
    </message>
    <message>
        <source>This page reads records in g and gives PSA and the scaled records
in g of standard gravity, %1 mm/s², as the design codes and
vannoque-spectra do; the time-history and spectrum pages use
g = %2 mm/s².</source>
        <translation>This page reads records in g and gives PSA and the scaled records
in g of standard gravity, %1 mm/s², as the design codes and
vannoque-spectra do; the time-history and spectrum pages use
g = %2 mm/s².</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Factor</source>
        <translation>Factor</translation>
    </message>
    <message>
        <source>Error (ln²)</source>
        <translation>Error (ln²)</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>Add records</source>
        <translation>Add records</translation>
    </message>
    <message>
        <source>Records (*.AT2 *.at2 *.txt *.csv *.dat);;All files (*)</source>
        <translation>Records (*.AT2 *.at2 *.txt *.csv *.dat);;All files (*)</translation>
    </message>
    <message>
        <source>Save the suite in</source>
        <translation>Save the suite in</translation>
    </message>
    <message>
        <source>Target spectrum</source>
        <translation>Target spectrum</translation>
    </message>
    <message>
        <source>Record</source>
        <comment>what the progress counts</comment>
        <translation>Record</translation>
    </message>
    <message>
        <source>choose a target file</source>
        <translation>choose a target file</translation>
    </message>
    <message>
        <source>K: &apos;%1&apos; is not a whole number ≥ 0</source>
        <translation>K: &apos;%1&apos; is not a whole number ≥ 0</translation>
    </message>
    <message>
        <source>Period</source>
        <comment>what the progress counts</comment>
        <translation>Period</translation>
    </message>
    <message>
        <source>The suite shown is not current (%1 changed since it was computed): compute it again before saving it</source>
        <translation>The suite shown is not current (%1 changed since it was computed): compute it again before saving it</translation>
    </message>
    <message>
        <source>compute the suite before saving it</source>
        <translation>compute the suite before saving it</translation>
    </message>
    <message>
        <source>Saved %1 files in %2.</source>
        <translation>Saved %1 files in %2.</translation>
    </message>
    <message>
        <source>target</source>
        <translation>target</translation>
    </message>
    <message>
        <source>damping ratio</source>
        <translation>damping ratio</translation>
    </message>
    <message>
        <source>periods</source>
        <translation>periods</translation>
    </message>
    <message>
        <source>rule</source>
        <translation>rule</translation>
    </message>
    <message>
        <source>records</source>
        <translation>records</translation>
    </message>
    <message>
        <source>%1 changed</source>
        <translation>%1 changed</translation>
    </message>
    <message>
        <source>Not current (%1 since Compute): %2</source>
        <translation>Not current (%1 since Compute): %2</translation>
    </message>
    <message>
        <source>Not current: </source>
        <translation>Not current: </translation>
    </message>
    <message>
        <source>The suite shown is not current: compute it again</source>
        <translation>The suite shown is not current: compute it again</translation>
    </message>
    <message>
        <source>Add pair…</source>
        <translation>Add pair…</translation>
    </message>
    <message>
        <source>Two horizontal components of one record, scaled together</source>
        <translation>Two horizontal components of one record, scaled together</translation>
    </message>
    <message>
        <source>Pair components</source>
        <translation>Pair components</translation>
    </message>
    <message>
        <source>Added files that are two components of one record become a pair (by their own data or their names); vertical components are left out</source>
        <translation>Added files that are two components of one record become a pair (by their own data or their names); vertical components are left out</translation>
    </message>
    <message>
        <source>PGA</source>
        <translation>PGA</translation>
    </message>
    <message>
        <source>code</source>
        <translation>code</translation>
    </message>
    <message>
        <source>The peak the records are scaled to under PGA scaling; empty: GB 50011 Table 5.1.2-2&apos;s value for the target&apos;s intensity and earthquake</source>
        <translation>The peak the records are scaled to under PGA scaling; empty: GB 50011 Table 5.1.2-2&apos;s value for the target&apos;s intensity and earthquake</translation>
    </message>
    <message>
        <source>code&apos;s default</source>
        <translation>code&apos;s default</translation>
    </message>
    <message>
        <source>geometric mean</source>
        <translation>geometric mean</translation>
    </message>
    <message>
        <source>each component</source>
        <translation>each component</translation>
    </message>
    <message>
        <source>The spectrum a pair&apos;s one factor is fitted on: RotD100 with ASCE 7, the geometric mean with EN 1998-1 and GB 50011 unless chosen here</source>
        <translation>The spectrum a pair&apos;s one factor is fitted on: RotD100 with ASCE 7, the geometric mean with EN 1998-1 and GB 50011 unless chosen here</translation>
    </message>
    <message>
        <source>Least common multiplier to pass</source>
        <translation>Least common multiplier to pass</translation>
    </message>
    <message>
        <source>After each record&apos;s own factor, one common multiplier, the smallest with which the mean meets the code&apos;s check</source>
        <translation>After each record&apos;s own factor, one common multiplier, the smallest with which the mean meets the code&apos;s check</translation>
    </message>
    <message>
        <source>T1</source>
        <translation>T1</translation>
    </message>
    <message>
        <source>The structure&apos;s periods the code&apos;s check takes (EN 1998-1: T1; ASCE 7: its periods; GB 50011: the main periods, T1 first); empty: T1</source>
        <translation>The structure&apos;s periods the code&apos;s check takes (EN 1998-1: T1; ASCE 7: its periods; GB 50011: the main periods, T1 first); empty: T1</translation>
    </message>
    <message>
        <source>the factors a selected record may have, from the lower limit to the upper</source>
        <translation>the factors a selected record may have, from the lower limit to the upper</translation>
    </message>
    <message>
        <source>PGA (g)</source>
        <translation>PGA (g)</translation>
    </message>
    <message>
        <source>Pair spectrum</source>
        <translation>Pair spectrum</translation>
    </message>
    <message>
        <source>Factor limits</source>
        <translation>Factor limits</translation>
    </message>
    <message>
        <source>Check periods (s)</source>
        <translation>Check periods (s)</translation>
    </message>
    <message>
        <source>Match</source>
        <translation>Match</translation>
    </message>
    <message>
        <source>Match the selected records to the target over Ta–Tb</source>
        <translation>Match the selected records to the target over Ta–Tb</translation>
    </message>
    <message>
        <source>Add a pair of components</source>
        <translation>Add a pair of components</translation>
    </message>
    <message>
        <source>%1 already holds a suite (suite.csv). Save this suite over it? The scaled records of the earlier suite that this one does not hold are removed.</source>
        <translation>%1 already holds a suite (suite.csv). Save this suite over it? The scaled records of the earlier suite that this one does not hold are removed.</translation>
    </message>
    <message>
        <source>A pair is two files, its two horizontal components; %1 were chosen</source>
        <translation>A pair is two files, its two horizontal components; %1 were chosen</translation>
    </message>
    <message>
        <source>Check periods</source>
        <translation>Check periods</translation>
    </message>
    <message>
        <source>Factor limits: %1–%2 are not limits 0 &lt; low ≤ high</source>
        <translation>Factor limits: %1–%2 are not limits 0 &lt; low ≤ high</translation>
    </message>
    <message>
        <source>The suite shown is not current (%1 changed since it was computed): compute it again before matching it</source>
        <translation>The suite shown is not current (%1 changed since it was computed): compute it again before matching it</translation>
    </message>
    <message>
        <source>pair spectrum</source>
        <translation>pair spectrum</translation>
    </message>
    <message>
        <source>check periods</source>
        <translation>check periods</translation>
    </message>
    <message>
        <source>factor limits</source>
        <translation>factor limits</translation>
    </message>
</context>
<context>
    <name>vannoque::TForm1</name>
    <message>
        <source>Stopping …</source>
        <translation>Stopping …</translation>
    </message>
    <message>
        <source>%1 %2 of %3</source>
        <translation>%1 %2 of %3</translation>
    </message>
    <message>
        <source>选波</source>
        <translation>Record suite</translation>
    </message>
    <message>
        <source>Vannoque %1</source>
        <translation>Vannoque %1</translation>
    </message>
    <message>
        <source>SDOF response spectra</source>
        <translation>SDOF response spectra</translation>
    </message>
    <message>
        <source>(no file)</source>
        <translation>(no file)</translation>
    </message>
    <message>
        <source>, dt %1 s</source>
        <translation>, dt %1 s</translation>
    </message>
    <message>
        <source>Not current (%1): %2</source>
        <translation>Not current (%1): %2</translation>
    </message>
    <message>
        <source>Not current: </source>
        <translation>Not current: </translation>
    </message>
    <message>
        <source>, every sample as imported (gf not applied), g = %1 mm/s²</source>
        <translation>, every sample as imported (gf not applied), g = %1 mm/s²</translation>
    </message>
    <message>
        <source>, K %1, m %2</source>
        <translation>, K %1, m %2</translation>
    </message>
    <message>
        <source>, dt %1, ξ %2, %3 steps, gf %4</source>
        <translation>, dt %1, ξ %2, %3 steps, gf %4</translation>
    </message>
    <message>
        <source>, T %1 to %2 by %3</source>
        <translation>, T %1 to %2 by %3</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>Copy image</translation>
    </message>
    <message>
        <source>Save image…</source>
        <translation>Save image…</translation>
    </message>
    <message>
        <source>Log period axis</source>
        <translation>Log period axis</translation>
    </message>
    <message>
        <source>The language changes at the next start.</source>
        <translation>The language changes at the next start.</translation>
    </message>
    <message>
        <source>Language: %1</source>
        <translation>Language: %1</translation>
    </message>
    <message>
        <source> — dt %1 s, %2 samples</source>
        <translation> — dt %1 s, %2 samples</translation>
    </message>
    <message>
        <source>%1 does not say in which unit its accelerations are. Read them in:</source>
        <translation>%1 does not say in which unit its accelerations are. Read them in:</translation>
    </message>
    <message>
        <source>%1 holds %2 acceleration channels. Import:</source>
        <translation>%1 holds %2 acceleration channels. Import:</translation>
    </message>
</context>
</TS>
