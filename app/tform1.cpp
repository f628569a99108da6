#include "tform1.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>
#include <array>
#include <string>
#include <utility>

#include "convert/convert.h"
#include "storage/linelist.h"
#include "ui_tform1.h"
#include "waypoints/waypoints.h"

namespace {

// Field text as the core takes it.
std::string Utf8(const QLineEdit* field) { return field->text().toUtf8().toStdString(); }

// Replaces a field's text and shows its beginning, as a freshly set edit
// control does: a long result in a narrow field shows its first digits.
void SetUtf8(QLineEdit* field, const std::string& text) {
  field->setText(QString::fromUtf8(text));
  field->setCursorPosition(0);
}

// The window's stored position on the screen.
constexpr QPoint kStoredPosition(17, 98);

// Keeps an entry field on one line, as the field shows it: each line break
// that a paste brings in (CR LF, CR or LF) becomes one blank as it arrives,
// so what the user sees is what is written. Every other character stays as
// typed. It never rejects anything.
class OneLineValidator final : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& text, int& cursor) const override {
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return Acceptable;
    QString line;
    line.reserve(text.size());
    qsizetype lineCursor = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (i == cursor) lineCursor = line.size();
      const QChar c = text.at(i);
      if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
        line += c;
        continue;
      }
      line += QLatin1Char(' ');
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
        ++i;
        if (i == cursor) lineCursor = line.size();
      }
    }
    text = line;
    cursor = static_cast<int>(lineCursor < 0 ? line.size() : lineCursor);
    return Acceptable;
  }
};

}  // namespace

TForm1::TForm1(ErrorReporter& reporter, const vistopa::NumberTextSettings& settings,
               QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      reporter_(reporter),
      settings_(settings) {
  ui_->setupUi(this);
  // The tab captions need more room than the tab bar has, so it shows its
  // scroll arrows. They are for the mouse: the keyboard goes from the tabs
  // straight into the page, and the arrow keys on the tabs switch pages.
  for (QToolButton* arrow : ui_->PageControl1->tabBar()->findChildren<QToolButton*>()) {
    arrow->setFocusPolicy(Qt::NoFocus);
  }
  // The entry fields hold one line each.
  auto* oneLine = new OneLineValidator(this);
  for (QLineEdit* field : EntryFields()) field->setValidator(oneLine);

  Bind(ui_->PageControl1, &QTabWidget::currentChanged, &TForm1::PageControl1Change);
  Bind(ui_->Button1, &QPushButton::clicked, &TForm1::Button1Click);
  Bind(ui_->Button2, &QPushButton::clicked, &TForm1::Button2Click);
  Bind(ui_->Button3, &QPushButton::clicked, &TForm1::Button3Click);
  Bind(ui_->Button4, &QPushButton::clicked, &TForm1::Button4Click);
  Bind(ui_->Button5, &QPushButton::clicked, &TForm1::Button5Click);
  Bind(ui_->Button6, &QPushButton::clicked, &TForm1::Button6Click);
}

TForm1::~TForm1() = default;

template <class SenderType, class Signal>
void TForm1::Bind(SenderType* sender, Signal signal, void (TForm1::*handler)(QObject*)) {
  connect(sender, signal, this, [this, sender, handler] {
    reporter_.DeliverMessage([this, sender, handler] { (this->*handler)(sender); });
  });
}

std::array<QLineEdit*, 20> TForm1::EntryFields() const {
  return {ui_->Edit1,  ui_->Edit2,  ui_->Edit3,  ui_->Edit4,  ui_->Edit5,  ui_->Edit6,  ui_->Edit7,
          ui_->Edit8,  ui_->Edit9,  ui_->Edit10, ui_->Edit11, ui_->Edit12, ui_->Edit13, ui_->Edit14,
          ui_->Edit15, ui_->Edit16, ui_->Edit17, ui_->Edit18, ui_->Edit19, ui_->Edit20};
}

void TForm1::ShowAtStart() {
  move(kStoredPosition);  // the client size is the layout's
  ui_->PageControl1->setCurrentWidget(ui_->TabSheet1);
  show();
  ui_->PageControl1->setFocus();
}

void TForm1::FormCreate(QObject* /*Sender*/) {
  settings_ = vistopa::WindowNumberTextSettings(settings_);
  for (QLineEdit* field : EntryFields()) field->clear();
  vistopa::LineList waypoints;
  vistopa::SeedWaypointList(waypoints);
  ui_->Memo1->SetLineList(waypoints);
  vistopa::LineList diary;
  ui_->Memo2->SetLineList(diary);
  diary_.LoadDiary(diary);
  ui_->Memo2->SetLineList(std::move(diary));
}

void TForm1::FormCloseQuery(QObject* /*Sender*/, bool& /*CanClose*/) {
  diary_.SaveDiary(ui_->Memo2->ToLineList());
}

void TForm1::FormClose(QObject* /*Sender*/, CloseAction& /*Action*/) {
  diary_.SaveDiary(ui_->Memo2->ToLineList());
}

void TForm1::PageControl1Change(QObject* /*Sender*/) {}

void TForm1::Button1Click(QObject* /*Sender*/) {
  const std::string latitude = vistopa::DmsTextToDecimalText(Utf8(ui_->Edit1), Utf8(ui_->Edit2),
                                                             Utf8(ui_->Edit3), settings_);
  const std::string longitude = vistopa::DmsTextToDecimalText(Utf8(ui_->Edit4), Utf8(ui_->Edit5),
                                                              Utf8(ui_->Edit6), settings_);
  SetUtf8(ui_->Edit7, latitude);
  SetUtf8(ui_->Edit8, longitude);
}

void TForm1::Button2Click(QObject* /*Sender*/) {
  for (QLineEdit* field : {ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4, ui_->Edit5, ui_->Edit6,
                           ui_->Edit7, ui_->Edit8}) {
    field->clear();
  }
}

void TForm1::Button3Click(QObject* /*Sender*/) {
  const std::array<std::string, 3> latitude =
      vistopa::DecimalTextToDmsText(Utf8(ui_->Edit9), settings_);
  const std::array<std::string, 3> longitude =
      vistopa::DecimalTextToDmsText(Utf8(ui_->Edit10), settings_);
  SetUtf8(ui_->Edit11, latitude[0]);
  SetUtf8(ui_->Edit14, longitude[0]);
  SetUtf8(ui_->Edit12, latitude[1]);
  SetUtf8(ui_->Edit15, longitude[1]);
  SetUtf8(ui_->Edit13, latitude[2]);
  SetUtf8(ui_->Edit16, longitude[2]);
}

void TForm1::Button4Click(QObject* /*Sender*/) {
  for (QLineEdit* field : {ui_->Edit9, ui_->Edit10, ui_->Edit11, ui_->Edit12, ui_->Edit13,
                           ui_->Edit14, ui_->Edit15, ui_->Edit16}) {
    field->clear();
  }
}

void TForm1::Button5Click(QObject* /*Sender*/) {
  const vistopa::WaypointEntry entry{Utf8(ui_->Edit17), Utf8(ui_->Edit18), Utf8(ui_->Edit19),
                                     Utf8(ui_->Edit20)};
  ui_->Memo1->AppendLine(vistopa::ComposeWaypointLine(entry));
}

QFileDialog* TForm1::SaveDialog() {
  // Built on first use: a file dialog lists and watches its folder as soon as
  // it exists, which start-up has no business doing.
  if (SaveDialog1 == nullptr) {
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog1->setNameFilter(QStringLiteral("Файлы путевых точек (*.wpt)"));
  }
  return SaveDialog1;
}

void TForm1::Button6Click(QObject* /*Sender*/) {
  QFileDialog* dialog = SaveDialog();
  if (!lastWaypointFile_.isEmpty()) dialog->selectFile(QFileInfo(lastWaypointFile_).fileName());
  if (dialog->exec() != QDialog::Accepted) return;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return;
  const QFileInfo typed(chosen.constFirst());
  const std::string path = vistopa::ApplyDefaultExtension(
      QFile::encodeName(typed.filePath()).toStdString(), typed.exists() || typed.isSymLink());
  lastWaypointFile_ = QFile::decodeName(path.c_str());
  ui_->Memo1->ToLineList().WriteToFile(path);
}

void TForm1::closeEvent(QCloseEvent* event) {
  bool closed = false;
  reporter_.DeliverMessage([this, &closed] {
    bool CanClose = true;
    FormCloseQuery(this, CanClose);
    if (!CanClose) return;
    CloseAction Action = CloseAction::caFree;
    FormClose(this, Action);
    closed = Action != CloseAction::caNone;
  });
  event->setAccepted(closed);
}
