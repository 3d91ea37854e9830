/*
 * Turns a report template into JSON and back. saveReport and loadReport handle the bytes;
 * reportToJson and reportFromJson walk pages, bands and objects, with a writing and a reading
 * function that share the same keys. Optional values equal to their default are left out, and the
 * readers fill a missing key from that same default, so both sides must agree on it. Hooks are
 * code and are not stored. Unknown enum names, bad colours and missing kinds raise ReportError,
 * while num and flag quietly fall back on a value of the wrong type.
 */
#include "report/template_json.h"

#include "report/report_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace zentio::report {

namespace {

// Pairs enum values with their names in the file. N has to equal the number of pairs: a larger N
// would add entries with a null name, a smaller one does not compile.
template <class E, std::size_t N>
using Names = std::array<std::pair<E, const char*>, N>;

// These strings are the file format. Renaming one makes templates saved with the old name fail in
// valueOf, and a new enumerator needs its pair here and a larger N.
constexpr Names<BandKind, 7> kBandKinds{{{BandKind::ReportTitle, "reportTitle"},
                                         {BandKind::PageHeader, "pageHeader"},
                                         {BandKind::PageFooter, "pageFooter"},
                                         {BandKind::Header, "header"},
                                         {BandKind::MasterData, "masterData"},
                                         {BandKind::Child, "child"},
                                         {BandKind::Summary, "summary"}}};
constexpr Names<ObjectKind, 4> kObjectKinds{{{ObjectKind::Memo, "memo"},
                                             {ObjectKind::Picture, "picture"},
                                             {ObjectKind::Shape, "shape"},
                                             {ObjectKind::Line, "line"}}};
constexpr Names<HAlign, 4> kHAligns{
    {{HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}, {HAlign::Justify, "justify"}}};
constexpr Names<VAlign, 3> kVAligns{{{VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}}};
constexpr Names<BandAlign, 4> kBandAligns{{{BandAlign::None, "none"},
                                           {BandAlign::Bottom, "bottom"},
                                           {BandAlign::Center, "center"},
                                           {BandAlign::Width, "width"}}};
constexpr Names<StretchMode, 3> kStretchModes{
    {{StretchMode::None, "none"}, {StretchMode::ActualHeight, "actualHeight"}, {StretchMode::MaxHeight, "maxHeight"}}};
constexpr Names<ShiftMode, 3> kShiftModes{
    {{ShiftMode::Never, "never"}, {ShiftMode::Always, "always"}, {ShiftMode::WhenOverlapped, "whenOverlapped"}}};
constexpr Names<PictureSource, 3> kPictureSources{
    {{PictureSource::Stored, "stored"}, {PictureSource::Field, "field"}, {PictureSource::Shared, "shared"}}};
constexpr Names<ShapeKind, 3> kShapeKinds{{{ShapeKind::Rectangle, "rectangle"},
                                           {ShapeKind::RoundRectangle, "roundRectangle"},
                                           {ShapeKind::Ellipse, "ellipse"}}};
constexpr Names<Orientation, 2> kOrientations{
    {{Orientation::Portrait, "portrait"}, {Orientation::Landscape, "landscape"}}};
constexpr Names<Unit, 2> kUnits{{{Unit::Millimetre, "mm"}, {Unit::ReportPixel, "px"}}};

[[noreturn]] void bad(const QString& why) {
  throw ReportError(QStringLiteral("The report template cannot be read: %1").arg(why));
}

// A value without a pair gives an empty name, which valueOf later rejects, so a gap in a table
// shows up only when the saved template is loaded.
template <class E, std::size_t N>
QString nameOf(const Names<E, N>& names, E value) {
  for (const auto& [e, name] : names)
    if (e == value) return QString::fromLatin1(name);
  return {};
}

// Only a missing key gives the fallback. A key that is present must hold one of the names, in
// exact case: "Left" for hAlign is an error, and so is a number, because toString turns it into an
// empty string. No return follows the last line since bad does not return.
template <class E, std::size_t N>
E valueOf(const Names<E, N>& names, const QJsonObject& json, const char* key, E fallback) {
  const QJsonValue v = json.value(QLatin1String(key));
  if (v.isUndefined()) return fallback;
  for (const auto& [e, name] : names)
    if (v.toString() == QLatin1String(name)) return e;
  bad(QStringLiteral("unknown %1 '%2'").arg(QLatin1String(key), v.toString()));
}

// Writers that leave out default values.
class Writer {
 public:
  // Keeps a reference, so the JSON object must outlive the writer and is filled in place.
  explicit Writer(QJsonObject& json) : json_(json) {}
  // The comparison is exact and the default is not recorded in the file. A gapX of 2 writes no key
  // and num later supplies 2 again; a gapX of 3 is written. Changing a default therefore changes
  // what already saved templates mean.
  void put(const char* key, double v, double def) {
    if (v != def) json_.insert(QLatin1String(key), v);
  }
  void put(const char* key, int v, int def) {
    if (v != def) json_.insert(QLatin1String(key), v);
  }
  void put(const char* key, bool v, bool def) {
    if (v != def) json_.insert(QLatin1String(key), v);
  }
  // For strings the default is the empty string, which is also what text returns for a missing
  // key. A string with another default cannot go through here; see the font family.
  void put(const char* key, const QString& v) {
    if (!v.isEmpty()) json_.insert(QLatin1String(key), v);
  }
  void put(const char* key, const QColor& v, const QColor& def) {
    if (v != def) json_.insert(QLatin1String(key), colorName(v));
  }
  template <class E, std::size_t N>
  void put(const char* key, const Names<E, N>& names, E v, E def) {
    if (v != def) json_.insert(QLatin1String(key), nameOf(names, v));
  }
  // An invalid colour means "no colour" and needs a word of its own, since leaving the key out
  // means "the default". Alpha is written only when it matters: opaque red is #ff0000, red with
  // alpha 128 is #80ff0000, alpha first.
  static QString colorName(const QColor& c) {
    if (!c.isValid()) return QStringLiteral("none");
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
  }

 private:
  QJsonObject& json_;
};

// The default covers both a missing key and a value that is not a number, so "width": "5" reads as
// the default and not as 5.
double num(const QJsonObject& json, const char* key, double def) {
  return json.value(QLatin1String(key)).toDouble(def);
}
bool flag(const QJsonObject& json, const char* key, bool def) {
  return json.value(QLatin1String(key)).toBool(def);
}
QString text(const QJsonObject& json, const char* key) {
  return json.value(QLatin1String(key)).toString();
}
// Stricter than num and flag: a present value must be "none" or something QColor can parse, which
// includes colour names such as "red". "none" is tested first because it would otherwise fail as a
// bad colour.
QColor color(const QJsonObject& json, const char* key, const QColor& def) {
  const QJsonValue v = json.value(QLatin1String(key));
  if (v.isUndefined()) return def;
  if (v.toString() == QLatin1String("none")) return QColor();
  QColor c = QColor::fromString(v.toString());
  if (!c.isValid()) bad(QStringLiteral("bad colour '%1'").arg(v.toString()));
  return c;
}

QJsonObject frameToJson(const Frame& frame) {
  QJsonObject json;
  Writer w(json);
  // A default-constructed Frame supplies the defaults here and in frameFromJson, so the member
  // initialisers in the struct are the one place that defines them.
  const Frame def;
  w.put("left", frame.left, def.left);
  w.put("top", frame.top, def.top);
  w.put("right", frame.right, def.right);
  w.put("bottom", frame.bottom, def.bottom);
  w.put("width", frame.width, def.width);
  w.put("color", frame.color, def.color);
  return json;
}

Frame frameFromJson(const QJsonObject& json) {
  Frame frame;
  frame.left = flag(json, "left", frame.left);
  frame.top = flag(json, "top", frame.top);
  frame.right = flag(json, "right", frame.right);
  frame.bottom = flag(json, "bottom", frame.bottom);
  frame.width = num(json, "width", frame.width);
  frame.color = color(json, "color", frame.color);
  return frame;
}

QJsonObject fontToJson(const FontStyle& font) {
  QJsonObject json;
  Writer w(json);
  const FontStyle def;
  // The default family is Arial, not an empty string, so Writer's string overload would drop an
  // empty family and the reader would bring Arial back. Comparing with the default by hand keeps
  // the two apart.
  if (font.family != def.family) json.insert(QLatin1String("family"), font.family);
  w.put("size", font.pointSize, def.pointSize);
  w.put("bold", font.bold, def.bold);
  w.put("italic", font.italic, def.italic);
  w.put("underline", font.underline, def.underline);
  w.put("color", font.color, def.color);
  return json;
}

FontStyle fontFromJson(const QJsonObject& json) {
  FontStyle font;
  // Without this check a missing family would overwrite Arial with an empty string.
  if (json.contains(QLatin1String("family"))) font.family = text(json, "family");
  font.pointSize = num(json, "size", font.pointSize);
  font.bold = flag(json, "bold", font.bold);
  font.italic = flag(json, "italic", font.italic);
  font.underline = flag(json, "underline", font.underline);
  font.color = color(json, "color", font.color);
  return font;
}

// Type and geometry are written even when zero; the other common properties only when they differ
// from the default. The type name comes from kind(), the extra keys from the dynamic type, so a
// class must report the kind that objectFromJson builds it from. A line has no keys beyond the
// common ones.
QJsonObject objectToJson(const ReportObject& object) {
  QJsonObject json;
  Writer w(json);
  json.insert(QLatin1String("type"), nameOf(kObjectKinds, object.kind()));
  w.put("name", object.name);
  json.insert(QLatin1String("left"), object.left);
  json.insert(QLatin1String("top"), object.top);
  json.insert(QLatin1String("width"), object.width);
  json.insert(QLatin1String("height"), object.height);
  w.put("visible", object.visible, true);
  w.put("align", kBandAligns, object.align, BandAlign::None);
  w.put("stretch", kStretchModes, object.stretch, StretchMode::None);
  w.put("shift", kShiftModes, object.shift, ShiftMode::Never);
  // The frame is left out as a whole when it equals the default, and otherwise holds just its
  // differences: a frame with only the left side on becomes {"left": true}.
  if (object.frame != Frame{}) json.insert(QLatin1String("frame"), frameToJson(object.frame));
  w.put("fill", object.fill, QColor());
  if (const auto* memo = dynamic_cast<const MemoObject*>(&object)) {
    const MemoObject def;
    json.insert(QLatin1String("text"), memo->text);
    w.put("dataSet", memo->dataSetName);
    w.put("dataField", memo->dataField);
    if (memo->font != def.font) json.insert(QLatin1String("font"), fontToJson(memo->font));
    w.put("hAlign", kHAligns, memo->hAlign, def.hAlign);
    w.put("vAlign", kVAligns, memo->vAlign, def.vAlign);
    w.put("wordWrap", memo->wordWrap, def.wordWrap);
    w.put("gapX", memo->gapX, def.gapX);
    w.put("gapY", memo->gapY, def.gapY);
  } else if (const auto* picture = dynamic_cast<const PictureObject*>(&object)) {
    const PictureObject def;
    w.put("source", kPictureSources, picture->source, def.source);
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    if (!picture->data.isEmpty()) json.insert(QLatin1String("data"), QString::fromLatin1(picture->data.toBase64()));
    w.put("dataSet", picture->dataSetName);
    w.put("field", picture->fieldName);
    w.put("shared", picture->sharedName);
    // The key differs from the member's name because "stretch" already holds the object's
    // StretchMode; PictureObject::stretch hides the base member of the same name.
    w.put("stretchPicture", picture->stretch, def.stretch);
    w.put("keepAspect", picture->keepAspect, def.keepAspect);
    w.put("center", picture->center, def.center);
  } else if (const auto* shape = dynamic_cast<const ShapeObject*>(&object)) {
    w.put("shape", kShapeKinds, shape->shape, ShapeKind::Rectangle);
  }
  return json;
}

// Builds the object of the right class first, then fills the properties that all kinds share. Keys
// that do not belong to the kind are ignored.
std::unique_ptr<ReportObject> objectFromJson(const QJsonObject& json) {
  const ObjectKind kind = valueOf(kObjectKinds, json, "type", ObjectKind::Memo);
  // The Memo fallback above never gets used for a real object: a missing type ends here, before
  // anything is created.
  if (!json.contains(QLatin1String("type"))) bad(QStringLiteral("an object without type"));
  std::unique_ptr<ReportObject> object;
  // valueOf returns only enumerators from its table and every ObjectKind has a case, so object is
  // set when the common properties are filled below. A new kind needs a case here, or the code
  // after the switch would use a null pointer.
  switch (kind) {
    case ObjectKind::Memo: {
      auto memo = std::make_unique<MemoObject>();
      memo->text = text(json, "text");
      memo->dataSetName = text(json, "dataSet");
      memo->dataField = text(json, "dataField");
      if (json.contains(QLatin1String("font"))) memo->font = fontFromJson(json.value(QLatin1String("font")).toObject());
      memo->hAlign = valueOf(kHAligns, json, "hAlign", memo->hAlign);
      memo->vAlign = valueOf(kVAligns, json, "vAlign", memo->vAlign);
      memo->wordWrap = flag(json, "wordWrap", memo->wordWrap);
      memo->gapX = num(json, "gapX", memo->gapX);
      memo->gapY = num(json, "gapY", memo->gapY);
      object = std::move(memo);
      break;
    }
    case ObjectKind::Picture: {
      auto picture = std::make_unique<PictureObject>();
      picture->source = valueOf(kPictureSources, json, "source", picture->source);
      // A missing key gives an empty array. Decoding with the default options skips characters
      // that are not Base64 and reports no error.
      picture->data = QByteArray::fromBase64(text(json, "data").toLatin1());
      picture->dataSetName = text(json, "dataSet");
      picture->fieldName = text(json, "field");
      picture->sharedName = text(json, "shared");
      picture->stretch = flag(json, "stretchPicture", picture->stretch);
      picture->keepAspect = flag(json, "keepAspect", picture->keepAspect);
      picture->center = flag(json, "center", picture->center);
      object = std::move(picture);
      break;
    }
    case ObjectKind::Shape: {
      auto shape = std::make_unique<ShapeObject>();
      shape->shape = valueOf(kShapeKinds, json, "shape", shape->shape);
      object = std::move(shape);
      break;
    }
    case ObjectKind::Line: object = std::make_unique<LineObject>(); break;
  }
  object->name = text(json, "name");
  object->left = num(json, "left", 0);
  object->top = num(json, "top", 0);
  object->width = num(json, "width", 0);
  object->height = num(json, "height", 0);
  object->visible = flag(json, "visible", true);
  object->align = valueOf(kBandAligns, json, "align", BandAlign::None);
  object->stretch = valueOf(kStretchModes, json, "stretch", StretchMode::None);
  object->shift = valueOf(kShiftModes, json, "shift", ShiftMode::Never);
  if (json.contains(QLatin1String("frame")))
    object->frame = frameFromJson(json.value(QLatin1String("frame")).toObject());
  // A missing fill stays an invalid colour, which means no fill; the writer uses the same default.
  object->fill = color(json, "fill", QColor());
  return object;
}

// Kind, height and the object list are written unconditionally. The data set and the child band
// are stored by name, so nothing here checks that they exist.
QJsonObject bandToJson(const Band& band) {
  QJsonObject json;
  Writer w(json);
  const Band def;
  json.insert(QLatin1String("kind"), nameOf(kBandKinds, band.kind));
  w.put("name", band.name);
  json.insert(QLatin1String("height"), band.height);
  w.put("spaceBefore", band.spaceBefore, def.spaceBefore);
  w.put("stretch", band.stretch, def.stretch);
  w.put("dataSet", band.dataSetName);
  w.put("rowCount", band.rowCount, def.rowCount);
  w.put("startNewPage", band.startNewPage, def.startNewPage);
  w.put("child", band.childName);
  w.put("visible", band.visible, def.visible);
  QJsonArray objects;
  // Array order is the order of the band's objects, and the reader appends them in the same order.
  for (const auto& object : band.objects) objects.append(objectToJson(*object));
  json.insert(QLatin1String("objects"), objects);
  return json;
}

Band bandFromJson(const QJsonObject& json) {
  // Checked before valueOf, whose fallback would otherwise turn a band without kind into a master
  // data band.
  if (!json.contains(QLatin1String("kind"))) bad(QStringLiteral("a band without kind"));
  Band band;
  band.kind = valueOf(kBandKinds, json, "kind", band.kind);
  band.name = text(json, "name");
  band.height = num(json, "height", 0);
  band.spaceBefore = num(json, "spaceBefore", band.spaceBefore);
  band.stretch = flag(json, "stretch", band.stretch);
  band.dataSetName = text(json, "dataSet");
  // toInt also gives the default for a number with a fraction: a rowCount of 2.5 reads as 1.
  band.rowCount = json.value(QLatin1String("rowCount")).toInt(band.rowCount);
  band.startNewPage = flag(json, "startNewPage", band.startNewPage);
  band.childName = text(json, "child");
  band.visible = flag(json, "visible", band.visible);
  // A missing list leaves the band empty. An entry that is not a JSON object converts to an empty
  // one and is then rejected for having no type.
  for (const auto& object : json.value(QLatin1String("objects")).toArray())
    band.objects.push_back(objectFromJson(object.toObject()));
  return band;
}

}  // namespace

QJsonObject reportToJson(const Report& report) {
  QJsonObject json;
  Writer w(json);
  // reportFromJson compares this tag before it reads anything else, so the two strings have to
  // change together.
  json.insert(QLatin1String("format"), QStringLiteral("zentio-report/1"));
  w.put("name", report.name);
  json.insert(QLatin1String("unit"), nameOf(kUnits, report.unit));
  // Empty lists get no key; the reader sees a missing array as an empty one. The same holds for
  // functions, queries and shared pictures.
  if (!report.variables.empty()) {
    QJsonArray variables;
    for (const ReportVariable& v : report.variables) {
      QJsonObject var{{QLatin1String("name"), v.name}};
      // Each temporary writer fills var through its reference. That must happen before append,
      // which stores a copy.
      Writer(var).put("group", v.group);
      Writer(var).put("expression", v.expression);
      variables.append(var);
    }
    json.insert(QLatin1String("variables"), variables);
  }
  if (!report.functions.empty()) {
    QJsonArray functions;
    for (const ReportFunctionDecl& f : report.functions) {
      QJsonObject fn{{QLatin1String("name"), f.name}};
      Writer(fn).put("declaration", f.declaration);
      Writer(fn).put("category", f.category);
      Writer(fn).put("description", f.description);
      functions.append(fn);
    }
    json.insert(QLatin1String("functions"), functions);
  }
  if (!report.queries.empty()) {
    QJsonArray queries;
    for (const ReportQuery& q : report.queries) {
      // The statement is kept as an array with one string per line, so its line breaks survive
      // without escapes.
      QJsonObject query{{QLatin1String("name"), q.name}, {QLatin1String("sql"), QJsonArray::fromStringList(q.sql)}};
      Writer(query).put("database", q.database);
      QJsonArray params;
      for (const ReportQueryParam& p : q.params) {
        QJsonObject param{{QLatin1String("name"), p.name},
                          {QLatin1String("type"), QString::fromLatin1(db::fieldTypeName(p.type))}};
        Writer(param).put("expression", p.expression);
        params.append(param);
      }
      if (!params.isEmpty()) query.insert(QLatin1String("params"), params);
      queries.append(query);
    }
    json.insert(QLatin1String("queries"), queries);
  }
  if (!report.sharedPictures.empty()) {
    QJsonObject pictures;
    // The picture's name is the JSON key; pictures with source "shared" refer to it by that name.
    for (const auto& [name, bytes] : report.sharedPictures)
      pictures.insert(name, QString::fromLatin1(bytes.toBase64()));
    json.insert(QLatin1String("sharedPictures"), pictures);
  }
  QJsonArray pages;
  const ReportPage defPage;
  for (const ReportPage& page : report.pages) {
    QJsonObject p;
    Writer pw(p);
    pw.put("name", page.name);
    p.insert(QLatin1String("paperWidth"), page.paperWidth);
    p.insert(QLatin1String("paperHeight"), page.paperHeight);
    pw.put("orientation", kOrientations, page.orientation, defPage.orientation);
    // Margins are positional: left, top, right, bottom. The reader relies on this order.
    p.insert(QLatin1String("margins"),
             QJsonArray{page.marginLeft, page.marginTop, page.marginRight, page.marginBottom});
    QJsonArray bands;
    for (const Band& band : page.bands) bands.append(bandToJson(band));
    p.insert(QLatin1String("bands"), bands);
    pages.append(p);
  }
  json.insert(QLatin1String("pages"), pages);
  return json;
}

// Checks the format tag, then rebuilds the template from the top level down. Any error leaves by
// exception, so the caller gets a complete report or none. Names that refer to data sets, child
// bands or shared pictures are not resolved here.
Report reportFromJson(const QJsonObject& json) {
  const QString format = json.value(QLatin1String("format")).toString();
  if (format != QLatin1String("zentio-report/1")) {
    // A template of a later version of the engine is told apart from something that is no template at all.
    static const QRegularExpression later(QStringLiteral("^zentio-report/([0-9]+)$"));
    const QRegularExpressionMatch match = later.match(format);
    // "zentio-report/2" captures 2 and raises the version error, whereas "zentio-report/0" or a
    // different tag falls through to bad. ReportVersionError derives from ReportError, so a caller
    // that tells them apart must catch it first.
    if (match.hasMatch() && match.captured(1).toInt() > 1) {
      throw ReportVersionError(
          QStringLiteral("La plantilla es de una versión más reciente del generador de reportes (%1) y "
                         "no se puede abrir con esta versión.")
              .arg(match.captured(1)));
    }
    bad(QStringLiteral("not a report template"));
  }
  Report report;
  report.name = text(json, "name");
  report.unit = valueOf(kUnits, json, "unit", Unit::Millimetre);
  for (const auto& v : json.value(QLatin1String("variables")).toArray()) {
    const QJsonObject var = v.toObject();
    report.variables.push_back({text(var, "name"), text(var, "group"), text(var, "expression")});
  }
  for (const auto& v : json.value(QLatin1String("functions")).toArray()) {
    const QJsonObject fn = v.toObject();
    report.functions.push_back(
        {text(fn, "name"), text(fn, "declaration"), text(fn, "category"), text(fn, "description")});
  }
  for (const auto& v : json.value(QLatin1String("queries")).toArray()) {
    const QJsonObject q = v.toObject();
    ReportQuery query{text(q, "name"), {}, text(q, "database"), {}};
    for (const auto& line : q.value(QLatin1String("sql")).toArray()) query.sql << line.toString();
    for (const auto& pv : q.value(QLatin1String("params")).toArray()) {
      const QJsonObject p = pv.toObject();
      // A named array keeps the characters alive while constData points into them.
      const QByteArray type = text(p, "type").toLatin1();
      query.params.push_back({text(p, "name"), db::fieldTypeFromName(type.constData()), text(p, "expression"), {}});
    }
    report.queries.push_back(std::move(query));
  }
  const QJsonObject pictures = json.value(QLatin1String("sharedPictures")).toObject();
  for (auto it = pictures.begin(); it != pictures.end(); ++it)
    report.sharedPictures[it.key()] = QByteArray::fromBase64(it.value().toString().toLatin1());
  for (const auto& v : json.value(QLatin1String("pages")).toArray()) {
    const QJsonObject p = v.toObject();
    // The page already belongs to the report and is filled through the reference, starting from
    // ReportPage's defaults, which num and valueOf keep for missing keys.
    ReportPage& page = report.addPage();
    page.name = text(p, "name");
    page.paperWidth = num(p, "paperWidth", page.paperWidth);
    page.paperHeight = num(p, "paperHeight", page.paperHeight);
    page.orientation = valueOf(kOrientations, p, "orientation", page.orientation);
    const QJsonArray margins = p.value(QLatin1String("margins")).toArray();
    // Margins count only as a complete set of four; with any other number of entries the page
    // keeps its defaults of 10. Inside a full set, an entry that is not a number reads as 0.
    if (margins.size() == 4) {
      page.marginLeft = margins[0].toDouble();
      page.marginTop = margins[1].toDouble();
      page.marginRight = margins[2].toDouble();
      page.marginBottom = margins[3].toDouble();
    }
    // The band is moved into the page, so its objects are not cloned.
    for (const auto& band : p.value(QLatin1String("bands")).toArray())
      page.bands.push_back(bandFromJson(band.toObject()));
  }
  return report;
}

// Indentation only adds white space; loadReport reads compact JSON just as well. The bytes are
// UTF-8.
QByteArray saveReport(const Report& report) {
  return QJsonDocument(reportToJson(report)).toJson(QJsonDocument::Indented);
}

Report loadReport(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  // Tested before isObject because a failed parse also yields a document that is no object, and
  // the parser's own message says more. The second test catches valid JSON whose top level is an
  // array.
  if (error.error != QJsonParseError::NoError) bad(error.errorString());
  if (!document.isObject()) bad(QStringLiteral("not a report template"));
  return reportFromJson(document.object());
}

}  // namespace zentio::report
