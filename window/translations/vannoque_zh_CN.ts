<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TForm1</name>
    <message>
        <source>Vannoque(byQuorvane)</source>
        <translation>Vannoque(byQuorvane)</translation>
    </message>
    <message>
        <source>计算方法</source>
        <translation>计算方法</translation>
    </message>
    <message>
        <source>SDOF单自由度系统</source>
        <translation>SDOF单自由度系统</translation>
    </message>
    <message>
        <source>刚度K(kN/m)</source>
        <translation>刚度K(kN/m)</translation>
    </message>
    <message>
        <source>质量(ton)</source>
        <translation>质量(ton)</translation>
    </message>
    <message>
        <source>地震波时间间隔(sec)</source>
        <translation>地震波时间间隔(sec)</translation>
    </message>
    <message>
        <source>阻尼比</source>
        <translation>阻尼比</translation>
    </message>
    <message>
        <source>时程步数</source>
        <translation>时程步数</translation>
    </message>
    <message>
        <source>地震波放大系数</source>
        <translation>地震波放大系数</translation>
    </message>
    <message>
        <source>结构自振圆频率wn</source>
        <translation>结构自振圆频率wn</translation>
    </message>
    <message>
        <source>结构自振周期Tn(sec)</source>
        <translation>结构自振周期Tn(sec)</translation>
    </message>
    <message>
        <source>计算时程</source>
        <translation>计算时程</translation>
    </message>
    <message>
        <source>导入地震波</source>
        <translation>导入地震波</translation>
    </message>
    <message>
        <source>导出结果文本</source>
        <translation>导出结果文本</translation>
    </message>
    <message>
        <source>时程分析</source>
        <translation>时程分析</translation>
    </message>
    <message>
        <source>地震波数据</source>
        <translation>地震波数据</translation>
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
        <translation>位移结果</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>基底剪力结果</source>
        <translation>基底剪力结果</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>生成反应谱</source>
        <translation>生成反应谱</translation>
    </message>
    <message>
        <source>加速度反应谱</source>
        <translation>加速度反应谱</translation>
    </message>
    <message>
        <source>对数周期轴 log T</source>
        <translation>对数周期轴 log T</translation>
    </message>
    <message>
        <source>位移谱</source>
        <translation>位移谱</translation>
    </message>
    <message>
        <source>开始周期(T Start)</source>
        <translation>开始周期(T Start)</translation>
    </message>
    <message>
        <source>结束周期(T end)</source>
        <translation>结束周期(T end)</translation>
    </message>
    <message>
        <source>周期间隔 dT(sec)</source>
        <translation>周期间隔 dT(sec)</translation>
    </message>
    <message>
        <source>生成加速度反应谱</source>
        <translation>生成加速度反应谱</translation>
    </message>
    <message>
        <source>导出反应谱文本</source>
        <translation>导出反应谱文本</translation>
    </message>
    <message>
        <source>Duhamel积分法</source>
        <translation>Duhamel积分法</translation>
    </message>
    <message>
        <source>Nigam精确方法</source>
        <translation>Nigam精确方法</translation>
    </message>
</context>
<context>
    <name>vannoque::Charts</name>
    <message>
        <source>step</source>
        <translation>步</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… 另有 %1 条</translation>
    </message>
    <message>
        <source>target</source>
        <translation>目标谱</translation>
    </message>
    <message>
        <source>mean of %1 record</source>
        <translation>%1 条地震波的平均谱</translation>
    </message>
    <message>
        <source>mean of %1 records</source>
        <translation>%1 条地震波的平均谱</translation>
    </message>
    <message>
        <source>Period T (s)</source>
        <translation>周期 T (s)</translation>
    </message>
    <message>
        <source>Pseudo-spectral acceleration PSA (g)</source>
        <translation>拟加速度反应谱 PSA (g)</translation>
    </message>
    <message>
        <source>%1 scaled records</source>
        <translation>%1 条缩放后的地震波</translation>
    </message>
    <message>
        <source>scaling range %1–%2 s</source>
        <translation>缩放区间 %1–%2 s</translation>
    </message>
    <message>
        <source>matched at T1 = %1 s</source>
        <translation>在 T1 = %1 s 处匹配</translation>
    </message>
    <message>
        <source>mean of %1 pair</source>
        <translation>%1 组地震波的平均谱</translation>
    </message>
    <message>
        <source>mean of %1 pairs</source>
        <translation>%1 组地震波的平均谱</translation>
    </message>
</context>
<context>
    <name>vannoque::Commands</name>
    <message>
        <source>地震波数据</source>
        <translation>地震波数据</translation>
    </message>
    <message>
        <source>地震波数据 — ground acceleration × 地震波放大系数</source>
        <translation>地震波数据 — 地面加速度 × 地震波放大系数</translation>
    </message>
    <message>
        <source>位移结果</source>
        <translation>位移结果</translation>
    </message>
    <message>
        <source>位移结果 — relative displacement</source>
        <translation>位移结果 — 相对位移</translation>
    </message>
    <message>
        <source>基底剪力结果</source>
        <translation>基底剪力结果</translation>
    </message>
    <message>
        <source>基底剪力结果 — base-shear coefficient</source>
        <translation>基底剪力结果 — 基底剪力系数</translation>
    </message>
    <message>
        <source>位移谱</source>
        <translation>位移谱</translation>
    </message>
    <message>
        <source>位移谱 SD — peak relative displacement</source>
        <translation>位移谱 SD — 最大相对位移</translation>
    </message>
    <message>
        <source>加速度反应谱 SA</source>
        <translation>加速度反应谱 SA</translation>
    </message>
    <message>
        <source>加速度反应谱 SA — peak absolute acceleration</source>
        <translation>加速度反应谱 SA — 最大绝对加速度</translation>
    </message>
    <message>
        <source>加速度反应谱 PSA</source>
        <translation>加速度反应谱 PSA</translation>
    </message>
    <message>
        <source>加速度反应谱 PSA — peak pseudo-acceleration</source>
        <translation>加速度反应谱 PSA — 最大拟加速度</translation>
    </message>
    <message>
        <source>Line</source>
        <comment>what the progress counts</comment>
        <translation>行</translation>
    </message>
    <message>
        <source>Only one record file can be imported at a time; %1 were dropped</source>
        <translation>一次只能导入一个地震波文件; 拖入了 %1 个</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a record file</source>
        <translation>&quot;%1&quot; 是文件夹, 不是地震波文件</translation>
    </message>
    <message>
        <source>Step</source>
        <comment>what the progress counts</comment>
        <translation>步</translation>
    </message>
    <message>
        <source>Period</source>
        <comment>what the progress counts</comment>
        <translation>周期</translation>
    </message>
    <message>
        <source>record in memory</source>
        <translation>内存中的地震波</translation>
    </message>
    <message>
        <source>%1 is %2; it must be %3</source>
        <translation>%1 为 %2; 它必须%3</translation>
    </message>
    <message>
        <source>greater than 0</source>
        <translation>大于 0</translation>
    </message>
    <message>
        <source>at least 0 and less than 1 (%1 for 5 %)</source>
        <translation>不小于 0 且小于 1 (5 % 写作 %1)</translation>
    </message>
    <message>
        <source>at least %1, %2</source>
        <translation>不小于%1 %2</translation>
    </message>
    <message>
        <source> (fewer than 2 samples)</source>
        <translation> (样本少于 2 个)</translation>
    </message>
    <message>
        <source> (the record is zero throughout)</source>
        <translation> (地震波全为零)</translation>
    </message>
    <message>
        <source>Add records and compute the suite.</source>
        <translation>请添加地震波并计算选波。</translation>
    </message>
    <message>
        <source>; at T1 = %1 s, mean = %2 × target</source>
        <translation>; T1 = %1 s 处平均谱 = %2 × 目标谱</translation>
    </message>
    <message>
        <source>; T1 = %1 s lies outside the grid</source>
        <translation>; T1 = %1 s 在周期范围之外</translation>
    </message>
    <message>
        <source>compute the suite before saving it</source>
        <translation>请先计算选波再保存</translation>
    </message>
    <message>
        <source>no record of the suite is selected</source>
        <translation>选波中没有选中的地震波</translation>
    </message>
    <message>
        <source>Saved under a numbered name, as an earlier record has its name: </source>
        <translation>因与前面的地震波同名, 以编号的名称保存: </translation>
    </message>
    <message>
        <source>add records to the suite first</source>
        <translation>请先向选波添加地震波</translation>
    </message>
    <message>
        <source>not scaled</source>
        <translation>未缩放</translation>
    </message>
    <message>
        <source>least squares over %1</source>
        <translation>%1 内最小二乘缩放</translation>
    </message>
    <message>
        <source>matched at %1 s</source>
        <translation>在 %1 s 处匹配</translation>
    </message>
    <message>
        <source>%1 of %2 record, %3; </source>
        <translation>%2 条地震波中选中 %1 条, %3; </translation>
    </message>
    <message>
        <source>%1 of %2 records, %3; </source>
        <translation>%2 条地震波中选中 %1 条, %3; </translation>
    </message>
    <message>
        <source>no record is selected, so there is no mean</source>
        <translation>未选中任何地震波, 因此没有平均谱</translation>
    </message>
    <message>
        <source>mean ≥ %1 × target over %2 (lowest at %3 s)</source>
        <translation>%2 内平均谱 ≥ %1 × 目标谱 (最低处 %3 s)</translation>
    </message>
    <message>
        <source>pass</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>fail</source>
        <translation>不通过</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>未校核</translation>
    </message>
    <message>
        <source>left to the model</source>
        <translation>留给结构模型</translation>
    </message>
    <message>
        <source>PGA scaled to %1 g</source>
        <translation>PGA 调幅至 %1 g</translation>
    </message>
    <message>
        <source> (GB 50011-2010 Table 5.1.2-2)</source>
        <translation> (GB 50011-2010 表 5.1.2-2)</translation>
    </message>
    <message>
        <source>, the second component to 0.85 of it</source>
        <translation>, 第二分量调至其 0.85</translation>
    </message>
    <message>
        <source> on the pairs&apos; %1</source>
        <translation>, 按分量对的 %1</translation>
    </message>
    <message>
        <source>, then × %1, the smallest common multiplier with which the mean meets %2</source>
        <translation>, 再统一乘以 %1 (使平均谱满足 %2 的最小公共系数)</translation>
    </message>
    <message>
        <source>%1 of %2 pair, %3; </source>
        <translation>%2 组分量对中选中 %1 组, %3; </translation>
    </message>
    <message>
        <source>%1 of %2 pairs, %3; </source>
        <translation>%2 组分量对中选中 %1 组, %3; </translation>
    </message>
    <message>
        <source>%1 of %2 records and pairs, %3; </source>
        <translation>%2 条地震波及分量对中选中 %1 个, %3; </translation>
    </message>
    <message>
        <source>not checked: %1</source>
        <translation>未校核: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>; worst ratio %1 at %2 s</source>
        <translation>; 最不利比值 %1 (%2 s 处)</translation>
    </message>
    <message>
        <source>; %1 fails</source>
        <translation>; %1 不满足</translation>
    </message>
    <message>
        <source>; %1 is not checked</source>
        <translation>; %1 未校核</translation>
    </message>
    <message>
        <source>; the base shears are left to the structural model</source>
        <translation>; 基底剪力留给结构模型校核</translation>
    </message>
    <message>
        <source>; ratio %1 at %2 s, bound %3</source>
        <translation>; 比值 %1 (%2 s 处), 限值 %3</translation>
    </message>
    <message>
        <source>%1: factor %2 lies outside the limits %3, yet it is selected</source>
        <translation>%1: 缩放系数 %2 超出限值 %3, 但仍被选中</translation>
    </message>
    <message>
        <source>%1: factor %2 lies outside the limits %3, so it was not selected</source>
        <translation>%1: 缩放系数 %2 超出限值 %3, 因此未被选中</translation>
    </message>
    <message>
        <source>%1 already holds a suite (suite.csv); saving again would replace it</source>
        <translation>%1 中已有一组选波 (suite.csv); 再次保存将覆盖它</translation>
    </message>
    <message>
        <source>the suite gives no period range to match over</source>
        <translation>选波没有给出匹配的周期区间</translation>
    </message>
    <message>
        <source>compute the suite before matching it</source>
        <translation>请先计算选波再进行匹配</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>周期</translation>
    </message>
    <message>
        <source>%1 record matched to the target over %2–%3 s (misfit max %4, RMS %5): </source>
        <translation>%1 条地震波已在 %2–%3 s 内匹配到目标谱 (最大误差 %4, 均方根误差 %5): </translation>
    </message>
    <message>
        <source>%1 records matched to the target over %2–%3 s (largest misfit max %4, RMS %5): </source>
        <translation>%1 条地震波已在 %2–%3 s 内匹配到目标谱 (各条中最大误差 %4, 均方根误差 %5): </translation>
    </message>
    <message>
        <source>matching range %1–%2 s</source>
        <translation>匹配区间 %1–%2 s</translation>
    </message>
    <message>
        <source>%1 matched records</source>
        <translation>%1 条匹配后的地震波</translation>
    </message>
    <message>
        <source>pairs made: %1</source>
        <translation>已配对: %1</translation>
    </message>
    <message>
        <source>left out as vertical: %1</source>
        <translation>竖向分量未参与配对: %1</translation>
    </message>
    <message>
        <source>%1 pair matched to the target over %2–%3 s (misfit max %4, RMS %5): </source>
        <translation>%1 组分量对已在 %2–%3 s 内匹配到目标谱 (最大误差 %4, 均方根误差 %5): </translation>
    </message>
    <message>
        <source>%1 pairs matched to the target over %2–%3 s (largest misfit max %4, RMS %5): </source>
        <translation>%1 组分量对已在 %2–%3 s 内匹配到目标谱 (各组中最大误差 %4, 均方根误差 %5): </translation>
    </message>
</context>
<context>
    <name>vannoque::FileDialog</name>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG 图像 (*.png)</translation>
    </message>
    <message>
        <source>Records (*.txt *.dat *.csv *.AT2 *.at2 *.EW *.NS *.UD *.EW? *.NS? *.UD? *.V1 *.V2 *.v1 *.v2 *.V2c *.V1A *.V2A *.ASC *.asc *.mseed *.miniseed *.sac *.SAC)</source>
        <translation>地震动记录 (*.txt *.dat *.csv *.AT2 *.at2 *.EW *.NS *.UD *.EW? *.NS? *.UD? *.V1 *.V2 *.v1 *.v2 *.V2c *.V1A *.V2A *.ASC *.asc *.mseed *.miniseed *.sac *.SAC)</translation>
    </message>
</context>
<context>
    <name>vannoque::Language</name>
    <message>
        <source>language name</source>
        <translation>中文</translation>
    </message>
</context>
<context>
    <name>vannoque::SuitePage</name>
    <message>
        <source>Add records…</source>
        <translation>添加地震波…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Units of a record file that does not state them; g is standard gravity, %1 mm/s², here</source>
        <translation>未注明单位的地震波文件所用的单位; 此处 g 为标准重力加速度 %1 mm/s²</translation>
    </message>
    <message>
        <source>Record units</source>
        <translation>地震波单位</translation>
    </message>
    <message>
        <source>Target file</source>
        <translation>目标谱文件</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>目标谱</translation>
    </message>
    <message>
        <source>frequent</source>
        <translation>多遇地震</translation>
    </message>
    <message>
        <source>rare</source>
        <translation>罕遇地震</translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation>设防烈度</translation>
    </message>
    <message>
        <source>Site class</source>
        <translation>场地类别</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>设计地震分组</translation>
    </message>
    <message>
        <source>Earthquake</source>
        <translation>地震水准</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>反应谱类型</translation>
    </message>
    <message>
        <source>Ground</source>
        <translation>场地类型</translation>
    </message>
    <message>
        <source>period_s, Sa_g file</source>
        <translation>period_s, Sa_g 文件</translation>
    </message>
    <message>
        <source>a:b:step, log:a:b:n or a list such as %1</source>
        <translation>a:b:间隔, log:a:b:n 或列表, 例如 %1</translation>
    </message>
    <message>
        <source>least squares Ta–Tb</source>
        <translation>Ta–Tb 最小二乘</translation>
    </message>
    <message>
        <source>match at T1</source>
        <translation>在 T1 处匹配</translation>
    </message>
    <message>
        <source>records to select, 0 for every record</source>
        <translation>选取的地震波条数, 0 为全部</translation>
    </message>
    <message>
        <source>Damping ratio</source>
        <translation>阻尼比</translation>
    </message>
    <message>
        <source>Periods (s)</source>
        <translation>周期 (s)</translation>
    </message>
    <message>
        <source>Scale by</source>
        <translation>缩放方法</translation>
    </message>
    <message>
        <source>K (0 = all)</source>
        <translation>K (0 = 全部)</translation>
    </message>
    <message>
        <source>Compute suite</source>
        <translation>计算选波</translation>
    </message>
    <message>
        <source>Save suite…</source>
        <translation>保存选波…</translation>
    </message>
    <message>
        <source>PSA in g = %1 mm/s² (standard gravity); Nigam–Jennings.</source>
        <translation>PSA 以 g 计, g = %1 mm/s² (标准重力加速度); Nigam–Jennings 方法。</translation>
    </message>
    <message>
        <source>This page reads records in g and gives PSA and the scaled records
in g of standard gravity, %1 mm/s², as the design codes and
vannoque-spectra do; the time-history and spectrum pages use
g = %2 mm/s².</source>
        <translation>本页按标准重力加速度 g = %1 mm/s² 读取以 g 计的地震波,
给出的 PSA 和缩放后的地震波也以此 g 计, 与设计规范和
vannoque-spectra 一致; 时程分析页和反应谱页使用
g = %2 mm/s²。</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>地震波</translation>
    </message>
    <message>
        <source>Factor</source>
        <translation>系数</translation>
    </message>
    <message>
        <source>Error (ln²)</source>
        <translation>误差 (ln²)</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>选中</translation>
    </message>
    <message>
        <source>Add records</source>
        <translation>添加地震波</translation>
    </message>
    <message>
        <source>Records (*.AT2 *.at2 *.txt *.csv *.dat);;All files (*)</source>
        <translation>地震波 (*.AT2 *.at2 *.txt *.csv *.dat);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Save the suite in</source>
        <translation>选波保存到</translation>
    </message>
    <message>
        <source>Target spectrum</source>
        <translation>目标谱</translation>
    </message>
    <message>
        <source>Record</source>
        <comment>what the progress counts</comment>
        <translation>地震波</translation>
    </message>
    <message>
        <source>choose a target file</source>
        <translation>请选择目标谱文件</translation>
    </message>
    <message>
        <source>K: &apos;%1&apos; is not a whole number ≥ 0</source>
        <translation>K: &apos;%1&apos; 不是 ≥ 0 的整数</translation>
    </message>
    <message>
        <source>Period</source>
        <comment>what the progress counts</comment>
        <translation>周期</translation>
    </message>
    <message>
        <source>The suite shown is not current (%1 changed since it was computed): compute it again before saving it</source>
        <translation>显示的选波不是当前结果 (计算后%1已更改): 请重新计算后再保存</translation>
    </message>
    <message>
        <source>compute the suite before saving it</source>
        <translation>请先计算选波再保存</translation>
    </message>
    <message>
        <source>Saved %1 files in %2.</source>
        <translation>已在 %2 中保存 %1 个文件。</translation>
    </message>
    <message>
        <source>target</source>
        <translation>目标谱</translation>
    </message>
    <message>
        <source>damping ratio</source>
        <translation>阻尼比</translation>
    </message>
    <message>
        <source>periods</source>
        <translation>周期</translation>
    </message>
    <message>
        <source>rule</source>
        <translation>缩放方法</translation>
    </message>
    <message>
        <source>records</source>
        <translation>地震波</translation>
    </message>
    <message>
        <source>%1 changed</source>
        <translation>%1已更改</translation>
    </message>
    <message>
        <source>Not current (%1 since Compute): %2</source>
        <translation>非当前结果 (计算后%1): %2</translation>
    </message>
    <message>
        <source>Not current: </source>
        <translation>非当前结果: </translation>
    </message>
    <message>
        <source>The suite shown is not current: compute it again</source>
        <translation>显示的选波不是当前结果: 请重新计算</translation>
    </message>
    <message>
        <source>Add pair…</source>
        <translation>添加一对分量…</translation>
    </message>
    <message>
        <source>Two horizontal components of one record, scaled together</source>
        <translation>同一地震记录的两个水平分量, 一起缩放</translation>
    </message>
    <message>
        <source>Pair components</source>
        <translation>分量配对</translation>
    </message>
    <message>
        <source>Added files that are two components of one record become a pair (by their own data or their names); vertical components are left out</source>
        <translation>添加的文件中属于同一地震记录的两个分量组成一对 (依据记录自身数据或文件名); 竖向分量不计入</translation>
    </message>
    <message>
        <source>PGA</source>
        <translation>PGA</translation>
    </message>
    <message>
        <source>code</source>
        <translation>规范值</translation>
    </message>
    <message>
        <source>The peak the records are scaled to under PGA scaling; empty: GB 50011 Table 5.1.2-2&apos;s value for the target&apos;s intensity and earthquake</source>
        <translation>按 PGA 缩放时地震波缩放到的峰值; 留空: 按目标谱的烈度和地震水准取 GB 50011 表 5.1.2-2 的值</translation>
    </message>
    <message>
        <source>code&apos;s default</source>
        <translation>规范默认</translation>
    </message>
    <message>
        <source>geometric mean</source>
        <translation>几何平均</translation>
    </message>
    <message>
        <source>each component</source>
        <translation>各分量分别</translation>
    </message>
    <message>
        <source>The spectrum a pair&apos;s one factor is fitted on: RotD100 with ASCE 7, the geometric mean with EN 1998-1 and GB 50011 unless chosen here</source>
        <translation>一对分量的同一缩放系数据以拟合的谱: 除非在此选择, ASCE 7 用 RotD100, EN 1998-1 和 GB 50011 用几何平均</translation>
    </message>
    <message>
        <source>Least common multiplier to pass</source>
        <translation>满足规范的最小公共乘数</translation>
    </message>
    <message>
        <source>After each record&apos;s own factor, one common multiplier, the smallest with which the mean meets the code&apos;s check</source>
        <translation>在各地震波自身系数之后再乘一个公共乘数, 取使平均谱满足规范检查的最小值</translation>
    </message>
    <message>
        <source>T1</source>
        <translation>T1</translation>
    </message>
    <message>
        <source>The structure&apos;s periods the code&apos;s check takes (EN 1998-1: T1; ASCE 7: its periods; GB 50011: the main periods, T1 first); empty: T1</source>
        <translation>规范检查所用的结构周期 (EN 1998-1: T1; ASCE 7: 结构各周期; GB 50011: 主要振型周期, T1 在前); 留空: T1</translation>
    </message>
    <message>
        <source>the factors a selected record may have, from the lower limit to the upper</source>
        <translation>选中的地震波的缩放系数可取的范围, 从下限到上限</translation>
    </message>
    <message>
        <source>PGA (g)</source>
        <translation>PGA (g)</translation>
    </message>
    <message>
        <source>Pair spectrum</source>
        <translation>分量对的谱</translation>
    </message>
    <message>
        <source>Factor limits</source>
        <translation>系数范围</translation>
    </message>
    <message>
        <source>Check periods (s)</source>
        <translation>检查周期 (s)</translation>
    </message>
    <message>
        <source>Match</source>
        <translation>匹配</translation>
    </message>
    <message>
        <source>Match the selected records to the target over Ta–Tb</source>
        <translation>在 Ta–Tb 内将选中的地震波匹配到目标谱</translation>
    </message>
    <message>
        <source>Add a pair of components</source>
        <translation>添加一对分量</translation>
    </message>
    <message>
        <source>%1 already holds a suite (suite.csv). Save this suite over it? The scaled records of the earlier suite that this one does not hold are removed.</source>
        <translation>%1 中已有选波 (suite.csv)。是否用此选波覆盖? 原选波中此选波不含的缩放地震波将被删除。</translation>
    </message>
    <message>
        <source>A pair is two files, its two horizontal components; %1 were chosen</source>
        <translation>一对分量是两个文件, 即两个水平分量; 选择了 %1 个</translation>
    </message>
    <message>
        <source>Check periods</source>
        <translation>检查周期</translation>
    </message>
    <message>
        <source>Factor limits: %1–%2 are not limits 0 &lt; low ≤ high</source>
        <translation>系数范围: %1–%2 不满足 0 &lt; 下限 ≤ 上限</translation>
    </message>
    <message>
        <source>The suite shown is not current (%1 changed since it was computed): compute it again before matching it</source>
        <translation>显示的选波不是当前结果 (计算后%1已更改): 请重新计算后再匹配</translation>
    </message>
    <message>
        <source>pair spectrum</source>
        <translation>分量对的谱</translation>
    </message>
    <message>
        <source>check periods</source>
        <translation>检查周期</translation>
    </message>
    <message>
        <source>factor limits</source>
        <translation>系数范围</translation>
    </message>
</context>
<context>
    <name>vannoque::TForm1</name>
    <message>
        <source>Stopping …</source>
        <translation>正在停止 …</translation>
    </message>
    <message>
        <source>%1 %2 of %3</source>
        <translation>%1 %2 / %3</translation>
    </message>
    <message>
        <source>选波</source>
        <translation>选波</translation>
    </message>
    <message>
        <source>Vannoque %1</source>
        <translation>Vannoque %1</translation>
    </message>
    <message>
        <source>SDOF response spectra</source>
        <translation>单自由度体系反应谱</translation>
    </message>
    <message>
        <source>(no file)</source>
        <translation>(无文件)</translation>
    </message>
    <message>
        <source>, dt %1 s</source>
        <translation>, dt %1 s</translation>
    </message>
    <message>
        <source>Not current (%1): %2</source>
        <translation>非当前结果 (%1): %2</translation>
    </message>
    <message>
        <source>Not current: </source>
        <translation>非当前结果: </translation>
    </message>
    <message>
        <source>, every sample as imported (gf not applied), g = %1 mm/s²</source>
        <translation>, 导入的全部样本 (未乘 gf), g = %1 mm/s²</translation>
    </message>
    <message>
        <source>, K %1, m %2</source>
        <translation>, K %1, m %2</translation>
    </message>
    <message>
        <source>, dt %1, ξ %2, %3 steps, gf %4</source>
        <translation>, dt %1, ξ %2, %3 步, gf %4</translation>
    </message>
    <message>
        <source>, T %1 to %2 by %3</source>
        <translation>, T %1 至 %2, 间隔 %3</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>复制图像</translation>
    </message>
    <message>
        <source>Save image…</source>
        <translation>保存图像…</translation>
    </message>
    <message>
        <source>Log period axis</source>
        <translation>对数周期轴</translation>
    </message>
    <message>
        <source>The language changes at the next start.</source>
        <translation>语言在下次启动时切换。</translation>
    </message>
    <message>
        <source>Language: %1</source>
        <translation>语言: %1</translation>
    </message>
    <message>
        <source> — dt %1 s, %2 samples</source>
        <translation> — dt %1 s, %2 个样本</translation>
    </message>
    <message>
        <source>%1 does not say in which unit its accelerations are. Read them in:</source>
        <translation>%1 未注明加速度的单位。按以下单位读入:</translation>
    </message>
    <message>
        <source>%1 holds %2 acceleration channels. Import:</source>
        <translation>%1 含有 %2 个加速度通道。导入:</translation>
    </message>
</context>
</TS>
