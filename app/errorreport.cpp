#include "errorreport.h"

#include <cxxabi.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <boost/core/demangle.hpp>
#include <cstdio>
#include <optional>
#include <typeinfo>

#include "errors/error.h"
#include "storage/path.h"
#include "throwtrace.h"

namespace {

constexpr char kReportHeader[] = "TApplication.HandleException ";
constexpr char kReentryLine[] =
    "TApplication.HandleException: there was another exception during showing the first exception";

struct ErrorDescription {
  std::string message;
  std::optional<boost::stacktrace::stacktrace> raisedAt;  // where it was thrown, when known
};

// The whole message of an error. The program's own errors carry it with its
// length, since it may hold a NUL byte (a typed text), at which what() ends.
std::string MessageOf(const std::exception& e) {
  if (const auto* own = dynamic_cast<const vistopa::Error*>(&e)) return own->message();
  return e.what();
}

// The box's text as Qt shows it. A label ends its text at a NUL character,
// so each one is shown as the symbol for NUL (U+2400) and the rest stays.
QString BoxText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
      .replace(QChar(u'\0'), QChar(0x2400));
}

// The message of an escaped exception and the stack of its throw.
ErrorDescription Describe(const std::exception_ptr& error) {
  ErrorDescription description;
  if (!error) {
    description.message = "Unknown exception";
    return description;
  }
  try {
    std::rethrow_exception(error);  // does not pass through __cxa_throw
  } catch (const std::exception& e) {
    description.message = MessageOf(e);
    description.raisedAt = vistopa::ThrowTraceOf(dynamic_cast<const void*>(&e), &typeid(e));
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    description.message = type == nullptr
                              ? std::string("Unknown exception")
                              : "Unknown exception of type " + boost::core::demangle(type->name());
    description.raisedAt = vistopa::ThrowTraceOf(nullptr, type);
  }
  return description;
}

void WriteTrace(const vistopa::DiagnosticLog& log, const boost::stacktrace::stacktrace& trace) {
  log.AppendLine("  Stack trace:");
  const std::size_t count = trace.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Every recorded address is a return address, which for a call at the
    // very end of a function (a throw) already lies in the next function:
    // name the call instruction itself.
    const auto* address = static_cast<const char*>(trace[i].address());
    const boost::stacktrace::frame call(address == nullptr ? address : address - 1);
    const std::string frame = boost::stacktrace::to_string(call);
    log.AppendLine(i == 0 ? "  raised in " + frame : "  #" + std::to_string(i) + ' ' + frame);
  }
}

}  // namespace

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && text.back() != '.') text += '.';
  text += "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
  return text;
}

std::string ErrorBoxTitle(std::string_view executablePath) {
  std::string_view name = vistopa::LastComponentOf(executablePath);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

ErrorReporter::ErrorReporter(ErrorReporterOptions options)
    : log_(std::move(options.logFolder), std::move(options.fallbackLogFolder)) {}

void ErrorReporter::HandleException(std::exception_ptr error) noexcept {
  if (reporting_) {
    // Something failed while the box of an earlier error was open.
    log_.AppendLine(kReentryLine);
    try {
      std::optional<boost::stacktrace::stacktrace> trace = Describe(error).raisedAt;
      WriteTrace(log_, trace ? *trace : boost::stacktrace::stacktrace());
    } catch (...) {  // the log is best effort; ending the program is not
    }
    EndProgram();
  }
  reporting_ = true;
  try {
    const ErrorDescription description = Describe(error);
    if (!silenced_) {
      log_.AppendLine(kReportHeader + description.message);
      WriteTrace(log_,
                 description.raisedAt ? *description.raisedAt : boost::stacktrace::stacktrace());
    }
    if (!silenced_) {
      const std::string text = ErrorBoxText(description.message);
      if (initialised_ && !terminated_) {
        if (!AskToContinue(text)) {
          silenced_ = true;
          EndProgram();
        }
      } else {
        // No window can carry the box before start-up or after the end.
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
      }
    }
  } catch (...) {
    // The report itself failed (out of memory): treat it as an error
    // raised while reporting.
    HandleException(std::current_exception());
  }
  reporting_ = false;
}

bool ErrorReporter::AskToContinue(const std::string& boxText) {
  QMessageBox box;
  box.setIcon(QMessageBox::Critical);
  box.setWindowTitle(
      QString::fromStdString(ErrorBoxTitle(QCoreApplication::applicationFilePath().toStdString())));
  box.setTextFormat(Qt::PlainText);
  box.setText(BoxText(boxText));
  QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(cancel);  // Escape and the caption's close button answer Cancel
  box.exec();
  return box.clickedButton() == ok;
}

void ErrorReporter::EndProgram() {
  // At once: no close handler, no destructor that could save anything.
  std::fflush(nullptr);
  ::_exit(0);
}
