/*
 * Runs a report template over its data and hands finished pages to a sink. prepare makes one Run,
 * or two when a memo mentions the total page count, the first one only counting pages. A Run goes
 * through the template's pages and, for each band it prints, calls the hooks, measures the
 * objects, breaks the page if needed and places the boxes. Expressions call back into the Run for
 * fields, variables and functions. The page number, the caches and the pointer to the current Run
 * live in the engine, where hooks reach them during a run.
 */
#include "report/report_engine.h"

#include "report/expression.h"
#include "report/report_error.h"
#include "report/units.h"
#include "util/delphi_format.h"

#include <algorithm>

namespace zentio::report {

using db::Variant;

namespace {

// Counts pages in a first pass without keeping them.
class CountingSink : public PageSink {
 public:
  void addPage(PageModel&&) override { ++pages; }
  int pages = 0;
};

// Searches the memo texts by plain substring and without regard to case, so a mention inside
// literal text also counts.
bool templateMentions(Report& report, const QString& name) {
  for (const ReportPage& page : report.pages)
    for (const Band& band : page.bands)
      for (const auto& object : band.objects)
        if (const auto* memo = dynamic_cast<const MemoObject*>(object.get());
            memo && memo->text.contains(name, Qt::CaseInsensitive))
          return true;
  return false;
}

BoxStyle styleOf(const ReportObject& object, Unit) {
  BoxStyle style;
  style.fill = object.fill;
  style.frameLeft = object.frame.left;
  style.frameTop = object.frame.top;
  style.frameRight = object.frame.right;
  style.frameBottom = object.frame.bottom;
  // Frame widths are in report pixels whatever unit the template uses, so they do not go through
  // mm().
  style.frameWidthMm = object.frame.width / kReportPixelsPerMm;
  style.frameColor = object.frame.color;
  return style;
}

// Where a picture of that size is drawn inside its box.
QRectF pictureTarget(const PictureObject& picture, const QRectF& box, const QImage& image) {
  QSizeF size = box.size();
  if (!picture.stretch) {
    // Natural size: the picture's own resolution, or the designer's 96 per inch when it has none.
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
    // A picture of 300 by 150 pixels at 96 per inch has about 3779.5 dots per metre and comes out
    // at about 79.4 by 39.7 mm.
    size = QSizeF(image.width() / dpmX * 1000, image.height() / dpmY * 1000);
  } else if (picture.keepAspect && !image.isNull()) {
    // A picture of 400 by 200 pixels in a box of 50 by 50 mm is drawn at 50 by 25.
    size = QSizeF(image.width(), image.height()).scaled(box.size(), Qt::KeepAspectRatio);
  }
  QPointF topLeft = box.topLeft();
  // The shift is negative for a picture larger than its box; it then overhangs equally on both
  // sides and the renderer's clip trims it.
  if (picture.center) topLeft += QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2);
  return QRectF(topLeft, size);
}

}  // namespace

// One pass over the template and the data.
class ReportEngine::Run : public ExpressionContext {
 public:
  Run(ReportEngine& engine, PageSink& sink, QDateTime now) : engine_(engine), sink_(sink), now_(std::move(now)) {}

  void execute() {
    for (ReportPage& page : engine_.report_.pages) runPage(page);
  }

  int count(const QString& band) const {
    // Keys are stored in upper case, so the lookup ignores case; a band that has not printed yet
    // counts 0.
    auto it = counts_.find(band.toUpper());
    return it == counts_.end() ? 0 : it->second;
  }

  // ExpressionContext
  Variant field(const QString& dataSet, const QString& fieldName) override {
    ReportDataSet* ds = engine_.findDataSet(dataSet);
    if (!ds || !ds->dataSet) throw ReportError(QStringLiteral("Unknown data set '%1'").arg(dataSet));
    // An unknown name throws, but a closed or empty data set just reads as null.
    if (!ds->dataSet->active() || ds->dataSet->isEmpty()) return Variant::null();
    return ds->dataSet->fieldByName(fieldName).value();
  }

  Variant variable(const QString& name) override {
    const QString upper = name.toUpper();
    // The built-in names are tested first, so a variable of the same name set on the engine does
    // not replace them.
    if (upper == QLatin1String("PAGE#")) return Variant(static_cast<std::int32_t>(engine_.pageNumber_));
    if (upper == QLatin1String("TOTALPAGES#")) return Variant(static_cast<std::int32_t>(engine_.totalPages_));
    if (upper == QLatin1String("LINE#")) return Variant(static_cast<std::int32_t>(line_));
    if (upper == QLatin1String("DATE")) return Variant(now_.date());
    if (upper == QLatin1String("TIME")) return Variant(util::timeToStr(now_.time()));
    return engine_.variable(name);
  }

  Variant call(const QString& name, const std::vector<Variant>& arguments) override {
    // COUNT gives the prints of a band so far in this Run. With any other number of arguments the
    // name is looked up among the registered functions.
    if (name.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0 && arguments.size() == 1)
      return Variant(static_cast<std::int32_t>(count(arguments[0].toString())));
    auto it = engine_.functions_.find(name.toUpper());
    if (it == engine_.functions_.end()) throw ReportError(QStringLiteral("Unknown function '%1'").arg(name));
    return it->second(arguments);
  }

 private:
  // One visible object while its band is laid out. measure fills in the top and height and grows
  // or shifts them, place applies the alignment; the template object keeps its design values
  // throughout.
  struct Placed {
    ReportObject* object;
    double top;     // mm within the band
    double height;  // mm
    QString text;
    std::shared_ptr<const LaidOutText> laidOut;
  };

  double mm(double value) const { return toMm(value, engine_.report_.unit); }

  // Titles print first, then the master bands in template order, then the summaries. A master gets
  // the last header band found since the previous master; the pointer is cleared after use, so a
  // master without a header of its own prints none.
  void runPage(ReportPage& page) {
    page_ = &page;
    startPage();
    for (Band& band : page.bands)
      if (band.kind == BandKind::ReportTitle) printBand(band);
    Band* header = nullptr;
    for (Band& band : page.bands) {
      switch (band.kind) {
        case BandKind::Header: header = &band; break;
        case BandKind::MasterData:
          printMaster(band, header);
          header = nullptr;
          break;
        default: break;
      }
    }
    for (Band& band : page.bands)
      if (band.kind == BandKind::Summary) printBand(band);
    finishPage();
    page_ = nullptr;
  }

  void startPage() {
    ++engine_.pageNumber_;
    current_ = PageModel{};
    current_.widthMm = mm(page_->width());
    current_.heightMm = mm(page_->height());
    y_ = mm(page_->marginTop);
    double footers = 0;
    // Footers print only in finishPage, so their design heights are set aside here, before the
    // body starts.
    for (const Band& band : page_->bands)
      if (band.kind == BandKind::PageFooter && band.visible) footers += mm(band.height);
    // A page 297 mm high with a bottom margin of 10 and footers of 15 leaves a body that ends at
    // 272.
    bottom_ = current_.heightMm - mm(page_->marginBottom) - footers;
    // Without the space check, since these bands are part of starting a page and must not ask for
    // another one through newPage.
    for (Band& band : page_->bands)
      if (band.kind == BandKind::PageHeader) printBand(band, /*checkSpace=*/false);
    contentTop_ = y_;
    // Repeats the header band on each page the master's records run on to; it is null while no
    // master is printing.
    if (activeHeader_) printBand(*activeHeader_, false);
    // printBand compares y_ with this to tell whether the body holds anything yet.
    bodyTop_ = y_;
  }

  void finishPage() {
    // Footers start at the body's limit, so they stand at the same height however little the page
    // holds.
    y_ = bottom_;
    for (Band& band : page_->bands)
      if (band.kind == BandKind::PageFooter) printBand(band, false);
    sink_.addPage(std::move(current_));
    current_ = PageModel{};
  }

  void newPage() {
    finishPage();
    startPage();
  }

  void printMaster(Band& band, Band* header) {
    ReportDataSet* rds = band.dataSetName.isEmpty() ? nullptr : engine_.findDataSet(band.dataSetName);
    // A band without a data set name is valid and prints rowCount times; a name that leads to no
    // data set is an error.
    if (!band.dataSetName.isEmpty() && (!rds || !rds->dataSet))
      throw ReportError(QStringLiteral("Unknown data set '%1'").arg(band.dataSetName));
    activeHeader_ = header;
    if (header) {
      printBand(*header);
      // A page that holds only headers counts as empty: a band that does not fit prints there anyway.
      bodyTop_ = y_;
    }
    // LINE# starts over for each master band and runs on across page breaks.
    line_ = 0;
    if (!rds) {
      for (int i = 0; i < band.rowCount; ++i) printRecord(band, i);
    } else {
      db::DataSet& ds = *rds->dataSet;
      if (!ds.active()) ds.open();
      // The screen's follow-up work for the current record runs once, after the cursor is back.
      db::DataSetWalk walk(ds);
      {
        // Both guards end with this block, the bookmark's first because it is declared last, and
        // only then does walk.finish run.
        db::ControlsDisabled quiet(ds);
        db::BookmarkKeeper keep(ds);
        ds.first();
        // OnFirst and OnNext are called only while there is a current record, and before that
        // record prints.
        if (rds->OnFirst && !ds.eof()) rds->OnFirst(ds);
        for (int i = 0; !ds.eof(); ++i) {
          printRecord(band, i);
          ds.next();
          if (rds->OnNext && !ds.eof()) rds->OnNext(ds);
        }
      }
      walk.finish();
    }
    activeHeader_ = nullptr;
  }

  void printRecord(Band& band, int index) {
    // Raised before the band is evaluated, so the first record shows 1.
    ++line_;
    // The first record stays on the page where the header has just printed; each later one starts
    // a new page.
    if (band.startNewPage && index > 0) newPage();
    printBand(band);
  }

  // Evaluates, measures and places one band at the current position.
  void printBand(Band& band, bool checkSpace = true) {
    // The hooks come before the visibility test and the measuring, so a hook can hide the band or
    // change its texts and sizes for this very print. Such changes stay in the template for later
    // records until prepare restores it.
    if (band.BeforePrint) band.BeforePrint(band);
    for (auto& object : band.objects)
      if (object->BeforePrint) object->BeforePrint(*object);
    // A hidden band takes no space and is not counted, and its AfterPrint and child band are
    // skipped too.
    if (!band.visible) return;

    std::vector<Placed> placed = measure(band);
    const double height = bandHeight(band, placed);
    const double space = mm(band.spaceBefore);
    // With y_ at 265, space 2, height 8 and bottom_ at 272 the band would end at 275, so the page
    // breaks if something already stands in the body. The small tolerance keeps rounding from
    // pushing out a band that fits exactly.
    if (checkSpace && y_ + space + height > bottom_ + 1e-6 && y_ > bodyTop_ + 1e-6) {
      // Does not fit and the page already holds something: a new page, where it prints even when taller.
      newPage();
    }
    y_ += space;
    place(placed, height);
    y_ += height;
    counts_[band.name.toUpper()] += 1;
    if (band.AfterPrint) band.AfterPrint(band);
    if (!band.childName.isEmpty()) {
      Band* child = page_->findBand(band.childName);
      // The child goes through its own hooks, space check and count, so it may land on the next
      // page. A band naming itself is skipped, as it would recurse without end.
      if (child && child != &band) printBand(*child, checkSpace);
    }
  }

  // Works in two steps: first each object by itself, with memos growing to their text, then the
  // shifts, which need all the grown heights. Hidden objects are left out, so they neither push
  // others nor print.
  std::vector<Placed> measure(Band& band) {
    std::vector<Placed> placed;
    placed.reserve(band.objects.size());
    for (auto& object : band.objects) {
      if (!object->visible) continue;
      Placed item{object.get(), mm(object->top), mm(object->height), {}, nullptr};
      if (auto* memo = dynamic_cast<MemoObject*>(object.get())) {
        // A bound data field takes precedence over the memo's own text.
        item.text = memo->dataField.isEmpty() ? engine_.parsed(memo->text).evaluate(*this)
                                              : displayText(field(memo->dataSetName, memo->dataField));
        const double widthMm = mm(memo->width) - 2 * memo->gapX / kReportPixelsPerMm;
        // An empty text gets no layout; its needed height is then just the two gaps.
        if (!item.text.isEmpty())
          item.laidOut = engine_.textCache_.get(item.text, memo->font, memo->hAlign, memo->wordWrap,
                                                std::max(0.0, widthMm) * kLayoutPixelsPerMm);
        if (memo->stretch == StretchMode::ActualHeight || memo->stretch == StretchMode::MaxHeight) {
          const double needed =
              (item.laidOut ? item.laidOut->heightPx() / kLayoutPixelsPerMm : 0) + 2 * memo->gapY / kReportPixelsPerMm;
          // Stretching only adds height: a memo designed at 5 mm that needs 12.4 becomes 12.4, one
          // that needs 3 stays at 5.
          item.height = std::max(item.height, needed);
        }
      }
      placed.push_back(std::move(item));
    }
    // Objects below a grown object move down by its growth.
    for (Placed& item : placed) {
      if (item.object->shift == ShiftMode::Never) continue;
      double shiftBy = 0;
      for (const Placed& other : placed) {
        if (&other == &item) continue;
        // Positions come from the design and heights from the first step, and this loop changes
        // neither, so the order of the objects does not matter.
        const double grown = other.height - mm(other.object->height);
        // Only an object that ends above this one's top in the design can push it.
        if (grown <= 0 || mm(other.object->top + other.object->height) > mm(item.object->top) + 1e-6) continue;
        const bool overlaps = mm(other.object->left) < mm(item.object->left + item.object->width) &&
                              mm(item.object->left) < mm(other.object->left + other.object->width);
        // The largest growth counts, not the sum: two memos side by side that grow by 4 and 7 mm
        // push the object below both down by 7.
        if (item.object->shift == ShiftMode::Always || overlaps) shiftBy = std::max(shiftBy, grown);
      }
      item.top += shiftBy;
    }
    return placed;
  }

  // A stretching band of 10 mm with an object at top 3 that grew to 12 becomes 15 mm high. Aligned
  // objects do not count; bottom and centre alignment take their top from this very height.
  double bandHeight(const Band& band, const std::vector<Placed>& placed) const {
    double height = mm(band.height);
    if (band.stretch)
      for (const Placed& item : placed)
        if (item.object->align == BandAlign::None) height = std::max(height, item.top + item.height);
    return height;
  }

  void place(std::vector<Placed>& placed, double bandHeight) {
    const double x0 = mm(page_->marginLeft);
    // The width between the margins: a page of 210 mm with margins of 10 and 15 leaves 185.
    const double bandWidth = current_.widthMm - x0 - mm(page_->marginRight);
    for (Placed& item : placed) {
      ReportObject& object = *item.object;
      double left = mm(object.left);
      double width = mm(object.width);
      // Fills the band down to its final height, which is known only now. It has to come before
      // the alignment, which reads item.height.
      if (object.stretch == StretchMode::MaxHeight) item.height = std::max(item.height, bandHeight - item.top);
      switch (object.align) {
        case BandAlign::None: break;
        case BandAlign::Bottom: item.top = bandHeight - item.height; break;
        case BandAlign::Center: item.top = (bandHeight - item.height) / 2; break;
        case BandAlign::Width:
          left = 0;
          width = bandWidth;
          break;
      }
      const QRectF rect(x0 + left, y_ + item.top, width, item.height);
      switch (object.kind()) {
        case ObjectKind::Memo: emitMemo(static_cast<MemoObject&>(object), item, rect); break;
        case ObjectKind::Picture: emitPicture(static_cast<PictureObject&>(object), rect); break;
        case ObjectKind::Shape: {
          auto& shape = static_cast<ShapeObject&>(object);
          current_.boxes.emplace_back(ShapeBox{shape.name, rect, shape.shape, styleOf(shape, Unit::Millimetre)});
          break;
        }
        case ObjectKind::Line: {
          // Runs from the top left to the bottom right corner, so height 0 gives a horizontal line
          // and width 0 a vertical one.
          current_.boxes.emplace_back(LineBox{object.name, QLineF(rect.topLeft(), rect.bottomRight()),
                                              object.frame.width / kReportPixelsPerMm, object.frame.color});
          break;
        }
      }
    }
  }

  void emitMemo(const MemoObject& memo, Placed& item, const QRectF& rect) {
    TextBox box;
    box.objectName = memo.name;
    box.rect = rect;
    box.color = memo.font.color;
    box.style = styleOf(memo, Unit::Millimetre);
    // The layout moves into the box, so the text height below is read from there and not from
    // item.
    box.text = std::move(item.laidOut);
    const double gapX = memo.gapX / kReportPixelsPerMm;
    const double gapY = memo.gapY / kReportPixelsPerMm;
    const double textHeight = box.text ? box.text->heightPx() / kLayoutPixelsPerMm : 0;
    // A box of 20 mm with gaps of 1 and a text of 8 leaves 10: centred text starts 5 lower, bottom
    // text 10. The result is negative when the text is too tall.
    const double room = rect.height() - 2 * gapY - textHeight;
    double offset = 0;
    if (memo.vAlign == VAlign::Center)
      offset = room / 2;
    else if (memo.vAlign == VAlign::Bottom)
      offset = room;
    // A negative offset becomes 0, so a text that is too tall starts at the top and loses its end
    // to the clip, not its first lines.
    box.origin = QPointF(rect.left() + gapX, rect.top() + gapY + std::max(0.0, offset));
    current_.boxes.emplace_back(std::move(box));
  }

  void emitPicture(const PictureObject& picture, const QRectF& rect) {
    std::shared_ptr<const QImage> image;
    switch (picture.source) {
      case PictureSource::Stored: image = engine_.pictureCache_.decode(picture.data); break;
      case PictureSource::Shared: image = engine_.sharedPicture(picture.sharedName); break;
      case PictureSource::Field: {
        const Variant value = field(picture.dataSetName, picture.fieldName);
        if (!value.isEmptyOrNull()) image = engine_.pictureCache_.decode(value.toBytes());
        break;
      }
    }
    ImageBox box;
    box.objectName = picture.name;
    box.rect = rect;
    box.style = styleOf(picture, Unit::Millimetre);
    // Without a picture the box is still added, so its fill and frame are drawn.
    if (image) box.target = pictureTarget(picture, rect, *image);
    box.image = std::move(image);
    current_.boxes.emplace_back(std::move(box));
  }

  ReportEngine& engine_;
  PageSink& sink_;
  // Taken once and shared by both passes, so DATE and TIME stay the same from the first page to
  // the last.
  QDateTime now_;
  ReportPage* page_ = nullptr;
  PageModel current_;
  // Top of the next band in millimetres from the page's top edge; it moves down as bands print.
  double y_ = 0;
  double bottom_ = 0;
  double contentTop_ = 0;
  double bodyTop_ = 0;
  Band* activeHeader_ = nullptr;
  int line_ = 0;
  std::map<QString, int> counts_;
};

ReportEngine::ReportEngine(Report& report) : report_(report) {
  installFontSubstitutions();
}

ReportEngine::~ReportEngine() = default;

// A name already present, in whatever case, keeps its entry and only changes its data set, so
// hooks set on the entry stay. Each entry is allocated on its own, so returned references survive
// later additions.
ReportDataSet& ReportEngine::addDataSet(const QString& name, db::DataSet& dataSet) {
  if (ReportDataSet* existing = findDataSet(name)) {
    existing->dataSet = &dataSet;
    return *existing;
  }
  auto entry = std::make_unique<ReportDataSet>();
  entry->name = name;
  entry->dataSet = &dataSet;
  dataSets_.push_back(std::move(entry));
  return *dataSets_.back();
}

ReportDataSet* ReportEngine::findDataSet(const QString& name) {
  for (auto& entry : dataSets_)
    if (entry->name.compare(name, Qt::CaseInsensitive) == 0) return entry.get();
  return nullptr;
}

void ReportEngine::registerFunction(const QString& name, Function function) {
  functions_[name.toUpper()] = std::move(function);
}

void ReportEngine::setVariable(const QString& name, const Variant& value) {
  variables_[name.toUpper()] = value;
}

// Values from setVariable win, then OnGetValue is asked, where an empty optional means it has no
// answer, then come the template's declared variables. A name found nowhere throws.
Variant ReportEngine::variable(const QString& name) {
  if (auto it = variables_.find(name.toUpper()); it != variables_.end()) return it->second;
  if (OnGetValue)
    if (std::optional<Variant> answer = OnGetValue(name)) return *answer;
  for (const ReportVariable& declared : report_.variables) {
    if (declared.name.compare(name, Qt::CaseInsensitive) != 0) continue;
    if (declared.expression.trimmed().isEmpty()) return Variant(QString());
    // With no Run to evaluate in, the expression's own text is the value.
    if (!run_) return Variant(declared.expression);
    return Expression::parse(declared.expression).evaluate(*run_);
  }
  throw ReportError(QStringLiteral("Undeclared identifier: '%1'").arg(name));
}

int ReportEngine::printCount(const QString& bandName) const {
  return run_ ? run_->count(bandName) : 0;
}

namespace {

// Expressions evaluated outside a run: fields where their data sets stand, variables and functions.
class IdleContext : public ExpressionContext {
 public:
  explicit IdleContext(ReportEngine& engine) : engine_(engine) {}
  Variant field(const QString& dataSet, const QString& fieldName) override {
    ReportDataSet* ds = engine_.findDataSet(dataSet);
    if (!ds || !ds->dataSet) throw ReportError(QStringLiteral("Unknown data set '%1'").arg(dataSet));
    if (!ds->dataSet->active() || ds->dataSet->isEmpty()) return Variant::null();
    return ds->dataSet->fieldByName(fieldName).value();
  }
  Variant variable(const QString& name) override {
    const QString upper = name.toUpper();
    // The clock is read at each use here, while a Run keeps one fixed time.
    if (upper == QLatin1String("DATE")) return Variant(QDate::currentDate());
    if (upper == QLatin1String("TIME")) return Variant(util::timeToStr(QTime::currentTime()));
    return engine_.variable(name);
  }
  Variant call(const QString& name, const std::vector<Variant>& arguments) override {
    return engine_.callFunction(name, arguments);
  }

 private:
  ReportEngine& engine_;
};

}  // namespace

db::Variant ReportEngine::evaluate(const QString& expression) {
  const Expression parsedExpression = Expression::parse(expression);
  // Called from a hook, the expression sees the page, line and counts of the report being printed.
  if (run_) return parsedExpression.evaluate(*run_);
  IdleContext idle(*this);
  return parsedExpression.evaluate(idle);
}

db::Variant ReportEngine::callFunction(const QString& name, const std::vector<db::Variant>& arguments) {
  // Goes through the Run so that COUNT works; outside a run only registered functions are found.
  if (run_) return run_->call(name, arguments);
  auto it = functions_.find(name.toUpper());
  if (it == functions_.end()) throw ReportError(QStringLiteral("Unknown function '%1'").arg(name));
  return it->second(arguments);
}

// The reference points into the cache, so use it before the next call, which may insert or clear.
const MemoText& ReportEngine::parsed(const QString& text) {
  auto it = parsedTexts_.find(text);
  if (it == parsedTexts_.end()) {
    // Texts set by hooks per record are mostly literal; keep the parse cache from growing without end.
    if (parsedTexts_.size() > 4096) parsedTexts_.clear();
    it = parsedTexts_.insert(text, MemoText::parse(text));
  }
  return it.value();
}

std::shared_ptr<const QImage> ReportEngine::sharedPicture(const QString& name) {
  if (auto it = sharedPictures_.find(name); it != sharedPictures_.end()) return it->second;
  std::shared_ptr<const QImage> image;
  if (auto it = report_.sharedPictures.find(name); it != report_.sharedPictures.end()) {
    QImage decoded = QImage::fromData(it->second);
    if (!decoded.isNull()) image = std::make_shared<const QImage>(std::move(decoded));
  }
  // A missing or unreadable picture is stored as null too, so it is looked up and decoded only
  // once.
  sharedPictures_[name] = image;
  return image;
}

Document ReportEngine::prepare() {
  Document document;
  prepare(document);
  return document;
}

void ReportEngine::prepare(PageSink& sink) {
  const QDateTime now = fixedNow_.value_or(QDateTime::currentDateTime());
  // The design values, put back after the run whatever the hooks changed (and before a second pass).
  const std::deque<ReportPage> saved = report_.pages;
  // Writes into the existing bands instead of replacing the pages, and stops at the smaller count
  // in case a hook added or removed some.
  auto restore = [&] {
    for (std::size_t p = 0; p < report_.pages.size() && p < saved.size(); ++p)
      for (std::size_t b = 0; b < report_.pages[p].bands.size() && b < saved[p].bands.size(); ++b)
        report_.pages[p].bands[b].restoreFrom(saved[p].bands[b]);
  };
  // Its destructor also runs when a hook or an expression throws; otherwise run_ would keep
  // pointing at a Run that has left the stack.
  struct Reset {
    ReportEngine& engine;
    std::function<void()> restore;
    ~Reset() {
      engine.run_ = nullptr;
      restore();
    }
  } reset{*this, restore};

  totalPages_ = 0;
  // The first pass calls the hooks as well, and TOTALPAGES# reads 0 during it. The total is right
  // only if the second pass breaks its pages the same way, so hooks should act alike in both.
  if (templateMentions(report_, QStringLiteral("TOTALPAGES#"))) {
    CountingSink counter;
    Run first(*this, counter, now);
    run_ = &first;
    pageNumber_ = 0;
    if (OnStartReport) OnStartReport(*this);
    first.execute();
    restore();
    totalPages_ = counter.pages;
  }
  Run run(*this, sink, now);
  // Set before OnStartReport, so that the hook's expressions use this Run and not the one of the
  // first pass, which is gone by now.
  run_ = &run;
  pageNumber_ = 0;
  if (OnStartReport) OnStartReport(*this);
  run.execute();
  // Reached only when the run completes; after an exception the sink is not finished here.
  sink.finish();
}

}  // namespace zentio::report
