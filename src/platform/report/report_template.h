#pragma once

// A report template: pages with margins, bands on the pages, objects on the bands, declared variables and the
// shared pictures (a logo drawn on every page is stored once). Templates load and save as JSON
// (template_json.h); the engine (report_engine.h) turns a template and its data into pages.

#include "db/field_type.h"
#include "db/variant.h"
#include "report/report_objects.h"
#include "report/units.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zentio::report {

enum class BandKind {
  ReportTitle,  // once, at the top of the first page
  PageHeader,   // at the top of every page
  PageFooter,   // at the bottom of every page
  Header,       // before the first record of its master band, and again on every page while it prints
  MasterData,   // once per record of its data set
  Child,        // right after the band that names it as child
  Summary,      // once, after the last record
};

class Band {
 public:
  using Hook = std::function<void(Band&)>;

  Band() = default;
  Band(BandKind bandKind, QString bandName, double bandHeight)
      : kind(bandKind), name(std::move(bandName)), height(bandHeight) {}
  Band(const Band& other);
  Band& operator=(const Band& other);
  Band(Band&&) = default;
  Band& operator=(Band&&) = default;
  ~Band() = default;

  BandKind kind = BandKind::MasterData;
  QString name;
  double height = 0;  // report unit
  // Space left above the band when it prints (report unit).
  double spaceBefore = 0;
  // The band grows to hold objects that grew with their text.
  bool stretch = false;
  // MasterData: the report data set walked; without one the band prints rowCount times.
  QString dataSetName;
  int rowCount = 1;
  // MasterData: every record after the first starts a new page.
  bool startNewPage = false;
  // The band printed right after this one.
  QString childName;
  bool visible = true;

  std::vector<std::unique_ptr<ReportObject>> objects;

  // Run before the band's objects are evaluated, and after the band was placed on its page.
  Hook BeforePrint;
  Hook AfterPrint;

  template <class T>
  T& add(const QString& objectName, double l, double t, double w, double h) {
    auto object = std::make_unique<T>();
    object->name = objectName;
    object->left = l;
    object->top = t;
    object->width = w;
    object->height = h;
    T& ref = *object;
    objects.push_back(std::move(object));
    return ref;
  }
  ReportObject* findObject(const QString& objectName) const;
  // Takes back the properties and object values of a copy made earlier (objects stay the same instances, so
  // hooks that hold them keep working).
  void restoreFrom(const Band& saved);
};

enum class Orientation { Portrait, Landscape };

class ReportPage {
 public:
  QString name;
  // Paper as given for portrait; landscape swaps width and height.
  double paperWidth = 210;  // report unit
  double paperHeight = 297;
  Orientation orientation = Orientation::Portrait;
  double marginLeft = 10;
  double marginTop = 10;
  double marginRight = 10;
  double marginBottom = 10;
  std::deque<Band> bands;

  double width() const { return orientation == Orientation::Portrait ? paperWidth : paperHeight; }
  double height() const { return orientation == Orientation::Portrait ? paperHeight : paperWidth; }
  Band& addBand(BandKind kind, QString bandName, double bandHeight) {
    bands.emplace_back(kind, std::move(bandName), bandHeight);
    return bands.back();
  }
  Band* findBand(const QString& bandName);
  const Band* findBand(const QString& bandName) const;
};

// A variable declared in the template: its group (for the designer) and its design value, an expression.
struct ReportVariable {
  QString name;
  QString group;
  QString expression;
  bool operator==(const ReportVariable&) const = default;
};

// A function the template's expressions may call, as the designer lists it: its declaration, category and
// description. The engine serves the call (ReportEngine::registerFunction).
struct ReportFunctionDecl {
  QString name;
  QString declaration;
  QString category;
  QString description;
  bool operator==(const ReportFunctionDecl&) const = default;
};

// A query of the template: a statement of its own that the host runs before the report starts (the dynamic
// reports run it on the application server), under the data-set name the template's bands and memos use. Its
// parameters take the values of their report expressions; `value` keeps the last one (not stored).
struct ReportQueryParam {
  QString name;
  db::FieldType type = db::FieldType::Unknown;
  QString expression;
  db::Variant value;
};

struct ReportQuery {
  QString name;
  QStringList sql;
  QString database;  // the connection's name; empty: the default database
  std::vector<ReportQueryParam> params;
};

class Report {
 public:
  QString name;
  Unit unit = Unit::Millimetre;
  std::deque<ReportPage> pages;
  std::vector<ReportVariable> variables;
  std::vector<ReportFunctionDecl> functions;
  std::vector<ReportQuery> queries;
  // Encoded pictures (any format Qt reads) by name, drawn by pictures with PictureSource::Shared.
  std::map<QString, QByteArray> sharedPictures;

  ReportPage& addPage() { return pages.emplace_back(); }
  Band* findBand(const QString& bandName);
  // The object of that name on any band of any page; nullptr when there is none.
  ReportObject* findObject(const QString& objectName);
  template <class T>
  T* find(const QString& objectName) {
    return dynamic_cast<T*>(findObject(objectName));
  }
};

}  // namespace zentio::report
