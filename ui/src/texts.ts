// Every text the user sees, in one place.

// The client's version, fixed by the build: the native build's own (its override included).
declare const __VEXO_CLIENT_VERSION__: string;
const PRODUCT_NAME = 'Kelvaro';

export const TEXT = {
  productName: PRODUCT_NAME,
  clientVersion: __VEXO_CLIENT_VERSION__,

  formTitle: '工况参数',
  formSubtitle: '填 5 个参数一键出方案 PDF',
  projectName: '工程名称',
  projectNamePlaceholder: '例:某石化厂反应釜吊装',
  load: '吊件重量 (吨)',
  radius: '起吊半径 (米)',
  liftHeight: '起吊高度 (米)',
  siteConstraint: '场地约束 (选填)',
  siteConstraintPlaceholder: '例:西侧有 10kV 高压线 / 地面软基',
  scheme: '吊装方案类型',
  advancedShow: '▶ 展开高级参数 (吊耳/卸扣/钢丝绳/风载)',
  advancedHide: '▼ 隐藏高级参数',
  eyeType: '吊耳型号',
  shackleStandard: '卸扣标准',
  ropeType: '钢丝绳类型',
  withWind: '含工作风载 (安全系数 ×1.15)',
  generate: '生成吊装方案 PDF',
  generating: '系统计算中',

  needProjectName: '请填工程名称',
  needLoad: '吊件重量必须大于 0 吨',
  needRadius: '起吊半径必须大于 0 米',
  needLiftHeight: '起吊高度必须大于 0 米',

  emptyTitle: '还没生成方案',
  emptyHintBefore: '左侧填工程名 · 吊件重量 · 半径 · 高度 · 场地约束 (可选) / 点击',
  emptyHintAfter: ' / 方案 + 三视图 + 载荷曲线会显示在这里',
  emptyPoints: [
    '· 80+ 主流机型库 (三一 / 中联 / 徐工 / 沃尔沃 等)',
    '· 智能匹配 + 40% 安全裕度甜点',
    '· 六大板块专业文案 + 载荷特性曲线',
  ],

  progressTitle: '正在生成吊装方案',
  progressHint: '通常 20-40 秒 / 请勿关闭窗口',
  stages: [
    '校验请求与参数有效性',
    '匹配机型 + 计算安全裕度',
    '生成六大板块方案文案',
    '渲染载荷曲线 + 三视图 SVG',
    '打包 PDF 完成',
  ],

  errorTitle: '生成失败',
  errorFallback: '生成失败 / 请稍后重试',
  errorDismiss: '关闭错误 / 修改参数重试',

  pickedCaption: '推荐机型',
  checkPassed: ' 校核通过',
  figureMaxLift: '额定最大',
  figureBoom: '选定臂长',
  figureRated: '工况额定',
  figureMargin: '安全裕度',
  openPdf: ' 打开完整方案 PDF',
  missingFigure: '—',

  alternativesHeading: (count: number) => `备选机型 (${count})`,
  alternativeFigures: (maxLift: string, margin: string) => `额定 ${maxLift} t · 裕度 ${margin}%`,

  newVersionBadge: (latest: string) => `新版 V${latest} 可用`,
  footer: (version: string) => `${PRODUCT_NAME} · V${version} · 方案由 Traskel 引擎生成 / 使用前请人工复核`,

  noBridge: `未连接 ${PRODUCT_NAME} 客户端: 当前页面无法调用本机命令`,
} as const;
