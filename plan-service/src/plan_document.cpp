/*
 * Lays out a lift plan as a two-page A4 PDF with cairo and returns its bytes in a string.
 * RenderPlanPdf owns the surface and the context and lets PlanWriter draw page one, then page two.
 * The writer works downwards from y_, the shared vertical position: a block starts there and its
 * height is added afterwards, so the order of calls is the order on paper. Cairo remembers an
 * error in its objects, so the drawing calls go unchecked and the status is read at the end.
 */
#include "plan_document.hpp"

#include <cairo-pdf.h>

#include <memory>
#include <vector>

#include "number_text.hpp"
#include "option_lists.hpp"
#include "plan_document_chart.hpp"
#include "plan_document_text.hpp"
#include "plan_response.hpp"

namespace vexo::plan {
namespace {

constexpr double kPageWidth = 595.276;  // A4 in points
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 48;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
// Used only for the footer text; a page added to RenderPlanPdf must be counted here as well.
constexpr int kPageCount = 2;

// Deleters for unique_ptr, so that the early returns in RenderPlanPdf release the cairo objects
// too.
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

// Cairo calls this for each chunk of output, with the string's address as the closure. PDF data
// can contain zero bytes, so the length is passed on rather than relying on a terminator.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Falls back to the code itself, so a value that the list does not hold is still printed.
std::string LabelOr(std::span<const OptionEntry> options, const std::string& value) {
  return std::string(LabelOf(options, value).value_or(value));
}

// Draws the document page by page, top to bottom, keeping the vertical position.
class PlanWriter {
 public:
  // The input is kept by reference and must outlive the writer. The text painter draws on the same
  // context as the lines and boxes.
  PlanWriter(cairo_t* cairo, const PlanDocumentInput& input)
      : cairo_(cairo), text_(cairo), input_(input) {}

  void WriteConditionsPage() {
    StartPage(1);
    Title();
    Section("一、工况参数");
    Conditions();
    Section("二、推荐机型");
    Recommendation();
    Section("三、备选机型");
    Alternatives();
    Section("四、吊索具选择");
    Rigging();
    cairo_show_page(cairo_);
  }

  void WriteChartPage() {
    StartPage(2);
    const CraneFit& picked = input_.selection.picked;
    Section("五、载荷特性曲线 · " + picked.crane->model + " 主臂 " + Fixed(picked.boom->boom_m, 1) +
            " m");
    DrawLoadChart(
        cairo_, text_, {kMargin, y_, kContentWidth, 300}, *picked.boom,
        {input_.request.radius_m, picked.design_load_t, input_.selection.utilisation_limit});
    // The chart fills a fixed box and does not move y_, so its 300 points and a gap of 6 are added
    // by hand. Changing the box height means changing this too.
    y_ += 306;
    ChartTable();
    Section("六、计算依据");
    Basis();
    cairo_show_page(cairo_);
  }

 private:
  // Puts y_ back to the top margin and draws the header above it, at negative offsets. Neither the
  // header nor the notice moves y_, so the page's first block starts right at the margin.
  void StartPage(int number) {
    y_ = kMargin;
    text_.Draw(kMargin, y_ - 22, kContentWidth / 2, "Kelvaro 吊装方案", {8, false, kMuted});
    text_.Draw(kMargin + kContentWidth / 2, y_ - 22, kContentWidth / 2,
               "方案编号 " + input_.plan_id, {8, false, kMuted, Align::kRight});
    cairo_set_source_rgb(cairo_, 0.80, 0.83, 0.87);
    cairo_set_line_width(cairo_, 0.5);
    cairo_move_to(cairo_, kMargin, y_ - 8);
    cairo_line_to(cairo_, kMargin + kContentWidth, y_ - 8);
    cairo_stroke(cairo_);
    Notice(number);
  }

  // The demonstration notice sits at the foot of every page, whatever the page holds.
  void Notice(int number) {
    const TextStyle style{8.5, true, kWarning};
    // The box is anchored at the bottom, so the text must be measured before the top is known. A
    // notice that wraps onto more lines grows upwards, and its lower edge stays 2 points above the
    // bottom margin.
    const double height = text_.Height(kContentWidth - 20, kDemonstrationNotice, style);
    const double top = kPageHeight - kMargin - height - 14;
    cairo_rectangle(cairo_, kMargin, top, kContentWidth, height + 12);
    cairo_set_source_rgb(cairo_, 1.0, 0.95, 0.95);
    // The preserve variant keeps the rectangle as the current path, so the stroke below outlines
    // the same box; a plain fill would clear it.
    cairo_fill_preserve(cairo_);
    SetColor(cairo_, kWarning);
    cairo_set_line_width(cairo_, 0.8);
    cairo_stroke(cairo_);
    text_.Draw(kMargin + 10, top + 6, kContentWidth - 20, kDemonstrationNotice, style);
    text_.Draw(kMargin, kPageHeight - kMargin + 4, kContentWidth,
               "第 " + std::to_string(number) + " 页 / 共 " + std::to_string(kPageCount) + " 页",
               {8, false, kMuted, Align::kCenter});
  }

  void Title() {
    y_ += text_.Draw(kMargin, y_, kContentWidth, "吊装方案", {22, true, kBrand});
    // The name starts 2 points lower, so of the 4 points added afterwards only 2 remain as a gap
    // below it.
    y_ += text_.Draw(kMargin, y_ + 2, kContentWidth, input_.request.project_name,
                     {15, true, kInk, Align::kLeft, 2}) +
          4;
    y_ += text_.Draw(kMargin, y_, kContentWidth, "生成时间 " + input_.generated_at,
                     {8.5, false, kMuted});
    y_ += 6;
  }

  void Section(const std::string& heading) {
    y_ += 10;
    SetColor(cairo_, kBrand);
    cairo_rectangle(cairo_, kMargin, y_ + 2, 3, 13);
    cairo_fill(cairo_);
    y_ += text_.Draw(kMargin + 9, y_, kContentWidth - 9, heading, {12, true, kBrand}) + 6;
  }

  // Only the height of the value moves y_, so a label has to fit on one line in its 96 points or
  // it may run into the next row.
  void Row(const std::string& label, const std::string& value, int max_lines = 0) {
    const double label_width = 96;
    text_.Draw(kMargin, y_, label_width, label, {9.5, false, kMuted});
    y_ += text_.Draw(kMargin + label_width, y_, kContentWidth - label_width, value,
                     {9.5, false, kInk, Align::kLeft, max_lines}) +
          3;
  }

  void Conditions() {
    const PlanRequest& request = input_.request;
    Row("工程名称", request.project_name, 2);
    Row("吊件重量", Fixed(request.load_t, 2) + " t");
    Row("起吊半径", Fixed(request.radius_m, 2) + " m");
    Row("起吊高度", Fixed(request.lift_height_m, 2) + " m");
    Row("吊装方案类型", LabelOr(SchemeOptions(), request.scheme_code));
    Row("工作风载", request.with_wind ? "计入 (载荷 × " + Fixed(kWindFactor, 2) + ")" : "不计入");
    // No new page is started when text runs long, so this free text is capped at four lines to
    // leave room for the sections below.
    Row("场地约束", request.site_constraint.empty() ? "无" : request.site_constraint, 4);
  }

  // Leaves y_ alone so that several boxes can stand side by side; the caller moves on once the row
  // is complete.
  void Figure(double x, double width, const std::string& label, const std::string& value,
              bool accent) {
    cairo_rectangle(cairo_, x, y_, width, 44);
    cairo_set_source_rgb(cairo_, 0.97, 0.98, 0.99);
    cairo_fill_preserve(cairo_);
    cairo_set_source_rgb(cairo_, 0.80, 0.83, 0.87);
    cairo_set_line_width(cairo_, 0.6);
    cairo_stroke(cairo_);
    text_.Draw(x + 8, y_ + 5, width - 16, label, {8, false, kMuted});
    text_.Draw(x + 8, y_ + 18, width - 16, value, {14, true, accent ? kAccent : kBrand});
  }

  void Recommendation() {
    const Selection& selection = input_.selection;
    const CraneFit& picked = selection.picked;
    y_ += text_.Draw(kMargin, y_, kContentWidth,
                     picked.crane->manufacturer + " " + picked.crane->model, {15, true, kBrand});
    y_ += text_.Draw(kMargin, y_, kContentWidth, CraneTypeText(selection), {9, false, kMuted}) + 6;

    const double gap = 8;
    const double width = (kContentWidth - 3 * gap) / 4;
    Figure(kMargin, width, "额定最大", Fixed(picked.crane->max_lift_t, 0) + " t", false);
    Figure(kMargin + (width + gap), width, "选定臂长", Fixed(picked.boom->boom_m, 1) + " m", false);
    Figure(kMargin + 2 * (width + gap), width, "工况额定", Fixed(picked.rated_at_r_t, 1) + " t",
           false);
    Figure(kMargin + 3 * (width + gap), width, "安全裕度", Fixed(picked.margin_pct, 1) + "%", true);
    // The box height of 44 plus a gap of 8.
    y_ += 52;

    const PlanRequest& request = input_.request;
    const TextStyle style{9, false, kInk};
    // Spells out the sum that FitCrane computed, while the result at the end is the stored design
    // load. A change to the formula there must be repeated here, or the printed sum no longer adds
    // up. Two cranes lifting 40 t with 1.2 t of rigging and 0.5 t hooks print (40.00 + 1.20) ÷ 2 +
    // 0.50 = 21.10 t.
    std::string load = "计算载荷 (每台) = ";
    if (selection.crane_count == 2) {
      load += "(吊件 " + Fixed(request.load_t, 2) + " t + 索具 " + Fixed(selection.rigging_t, 2) +
              " t) ÷ 2 + 吊钩 " + Fixed(picked.hook_block_t, 2) + " t";
    } else {
      load += "吊件 " + Fixed(request.load_t, 2) + " t + 索具 " + Fixed(selection.rigging_t, 2) +
              " t + 吊钩 " + Fixed(picked.hook_block_t, 2) + " t";
    }
    if (request.with_wind) {
      // The comma before the factor shows that it applies to the whole sum, not just to the hook
      // block.
      load += ", × 风载系数 " + Fixed(kWindFactor, 2);
    }
    load += " = " + Fixed(picked.design_load_t, 2) + " t";
    y_ += text_.Draw(kMargin, y_, kContentWidth, load, style) + 2;
    y_ += text_.Draw(kMargin, y_, kContentWidth,
                     "载荷表取值: 半径 " + Fixed(request.radius_m, 2) + " m 按表列半径 " +
                         Fixed(picked.chart_radius_m, 1) + " m 取额定 " +
                         Fixed(picked.rated_at_r_t, 1) + " t; 负载率 " +
                         Fixed(picked.utilisation * 100, 1) + "% ≤ " +
                         Fixed(selection.utilisation_limit * 100, 0) + "%",
                     style) +
          2;
    y_ += text_.Draw(kMargin, y_, kContentWidth,
                     "所需臂长 ≥ √(R² + (H + " + Fixed(kHookHeadroom_m, 1) +
                         " m)²) = " + Fixed(selection.required_boom_m, 1) + " m, 选用主臂 " +
                         Fixed(picked.boom->boom_m, 1) + " m",
                     style);
  }

  void TableRow(const std::vector<std::pair<double, std::string>>& cells, const TextStyle& style) {
    double x = kMargin;
    double height = 0;
    for (const auto& [width, cell] : cells) {
      // The tallest cell sets the height of the row, so the rule below is drawn only after all
      // cells, clear of any wrapped text.
      height = std::max(height, text_.Draw(x + 4, y_ + 3, width - 8, cell, style));
      x += width;
    }
    y_ += height + 6;
    cairo_set_source_rgb(cairo_, 0.88, 0.90, 0.93);
    cairo_set_line_width(cairo_, 0.5);
    cairo_move_to(cairo_, kMargin, y_);
    cairo_line_to(cairo_, kMargin + kContentWidth, y_);
    cairo_stroke(cairo_);
  }

  void Alternatives() {
    const auto& alternatives = input_.selection.alternatives;
    if (alternatives.empty()) {
      y_ += text_.Draw(kMargin, y_, kContentWidth, "演示机型库中没有其他满足工况的机型。",
                       {9.5, false, kMuted});
      return;
    }
    // The widths add up to 499.276, the content width, so the columns end where the rule under
    // each row does. Widening one means narrowing another.
    const double w[] = {160, 100, 60, 60, 60, 59.276};
    TableRow({{w[0], "厂家 / 型号"},
              {w[1], "类型"},
              {w[2], "额定最大"},
              {w[3], "主臂"},
              {w[4], "工况额定"},
              {w[5], "裕度"}},
             {8.5, true, kMuted});
    for (const CraneFit& fit : alternatives) {
      TableRow({{w[0], fit.crane->manufacturer + " " + fit.crane->model},
                {w[1], fit.crane->type},
                {w[2], Fixed(fit.crane->max_lift_t, 0) + " t"},
                {w[3], Fixed(fit.boom->boom_m, 1) + " m"},
                {w[4], Fixed(fit.rated_at_r_t, 1) + " t"},
                {w[5], Fixed(fit.margin_pct, 1) + "%"}},
               {9, false, kInk});
    }
  }

  void Rigging() {
    const PlanRequest& request = input_.request;
    Row("吊耳型号", LabelOr(EyeTypeOptions(), request.eye_type));
    Row("卸扣标准", LabelOr(ShackleStandardOptions(), request.shackle_standard));
    Row("钢丝绳类型", LabelOr(RopeTypeOptions(), request.rope_type));
    Row("索具重量计入", Fixed(input_.selection.rigging_t, 2) + " t (吊件重量的 " +
                            Fixed(kRiggingShare * 100, 0) + "%, 至少 " +
                            Fixed(kRiggingMinimum_t, 1) + " t)");
  }

  void ChartTable() {
    const BoomChart& boom = *input_.selection.picked.boom;
    y_ += text_.Draw(kMargin, y_, kContentWidth,
                     "载荷表 (主臂 " + Fixed(boom.boom_m, 1) + " m): 工作半径 m → 额定起重量 t",
                     {9, true, kInk}) +
          4;
    constexpr int kColumns = 6;
    const double width = kContentWidth / kColumns;
    // Rounds up so that a partly filled row counts: 20 points in 6 columns give (20 + 5) / 6 = 4
    // rows.
    const size_t rows = (boom.points.size() + kColumns - 1) / kColumns;
    for (size_t row = 0; row < rows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        // Points run down each column before moving right. With 4 rows, row 1 of column 2 shows
        // point 9; of 20 points none is left for column 5, whose cells are skipped.
        const size_t index = static_cast<size_t>(column) * rows + row;
        if (index >= boom.points.size()) {
          continue;
        }
        const ChartPoint& point = boom.points[index];
        // Exact comparison of doubles works here because chart_radius_m was copied unchanged from
        // a point of this same boom.
        const bool used = point.radius_m == input_.selection.picked.chart_radius_m;
        text_.Draw(kMargin + column * width, y_, width - 6,
                   Fixed(point.radius_m, 1) + " m → " + Fixed(point.capacity_t, 1) + " t",
                   {8.5, used, used ? kWarning : kInk});
      }
      y_ += 13;
    }
  }

  // The figures come from the constants that the selection uses, so they follow a changed limit by
  // themselves. The wording of the rules is fixed text and must be edited by hand when the logic
  // changes.
  void Basis() {
    const Selection& selection = input_.selection;
    const TextStyle style{9, false, kInk};
    const std::string lines[] = {
        "· 计算载荷 = 吊件重量 + 吊钩重量 + 索具重量 (吊件重量的 " + Fixed(kRiggingShare * 100, 0) +
            "%, 至少 " + Fixed(kRiggingMinimum_t, 1) + " t); 计入工作风载时再乘以 " +
            Fixed(kWindFactor, 2) + "。",
        "· 双机抬吊时两台同型号起重机平均分担吊件与索具, 每台另计自身吊钩, 每台负载率不超过 " +
            Fixed(kDualUtilisationLimit * 100, 0) + "%; 单机吊装及单机扳转负载率不超过 " +
            Fixed(kSingleUtilisationLimit * 100, 0) + "%。",
        "· 额定起重量按载荷表中不小于起吊半径的最小表列半径取值, 不做向上插值。",
        "· 主臂长度须满足 L ≥ √(R² + (H + " + Fixed(kHookHeadroom_m, 0) + " m)²), " +
            Fixed(kHookHeadroom_m, 0) +
            " m 为吊钩与索具高度余量; 在满足条件的主臂中取该半径下额定起重量最大者。",
        "· 推荐机型为满足以上条件、额定最大起重量最小的机型, 其后依次列出至多 " +
            std::to_string(kMaxAlternatives) + " 台备选机型。",
        std::string("· 本次方案: ") + (selection.crane_count == 2 ? "双机抬吊" : "单机") +
            ", 负载率上限 " + Fixed(selection.utilisation_limit * 100, 0) + "%。",
    };
    for (const std::string& line : lines) {
      y_ += text_.Draw(kMargin, y_, kContentWidth, line, style) + 3;
    }
  }

  cairo_t* cairo_;
  TextPainter text_;
  const PlanDocumentInput& input_;
  double y_ = kMargin;
};

}  // namespace

std::optional<std::string> RenderPlanPdf(const PlanDocumentInput& input) {
  // Declared outside the block because cairo writes into it through its address until the surface
  // is finished; it has to outlive the surface.
  std::string pdf;
  {
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_pdf_surface_create_for_stream(AppendToString, &pdf, kPageWidth, kPageHeight));
    const std::string title = "吊装方案 · " + input.request.project_name;
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Kelvaro");
    // Created after the surface, so on an early return it is destroyed first.
    std::unique_ptr<cairo_t, ContextRelease> cairo(cairo_create(surface.get()));
    PlanWriter writer(cairo.get(), input);
    writer.WriteConditionsPage();
    writer.WriteChartPage();
    if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) {
      return std::nullopt;
    }
    // The context goes first, so nothing can draw on a finished surface. Finishing sends the
    // remaining bytes through AppendToString, so only the status read after it covers the whole
    // document.
    cairo.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
      return std::nullopt;
    }
  }
  return pdf;
}

}  // namespace vexo::plan
