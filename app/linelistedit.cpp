#include "linelistedit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "storage/utf8.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// UTF-8 to the text the editor shows. QString::fromUtf8 drops a leading
// byte-order mark; here it stays a U+FEFF character.
QString Decode(std::string_view bytes) {
  QString text;
  while (bytes.starts_with(kByteOrderMark)) {
    text.append(QChar(0xFEFF));
    bytes.remove_prefix(kByteOrderMark.size());
  }
  text.append(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return text;
}

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

std::string Utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The number of bytes at the start (or the end) of valid UTF-8 that make
// `units` UTF-16 code units, as the editor counts characters; kAll when the
// text is shorter.
std::size_t BytesOfUnits(std::string_view utf8, std::size_t units, bool fromEnd) {
  std::size_t bytes = 0;
  while (units > 0) {
    if (bytes >= utf8.size()) return kAll;
    // Eight bytes at a time while they hold whole characters: a byte that
    // is not a continuation byte starts a character, one unit, and a
    // four-byte one two.
    if (units >= 10 && utf8.size() - bytes >= 9) {
      const std::size_t at = fromEnd ? utf8.size() - bytes - 8 : bytes;
      const auto edge = static_cast<unsigned char>(utf8[fromEnd ? at : at + 8]);
      if ((edge & 0xC0) != 0x80) {
        std::uint64_t x = 0;
        std::memcpy(&x, utf8.data() + at, 8);
        constexpr std::uint64_t kHigh = 0x8080808080808080u;
        const std::uint64_t continuation = x & ~(x << 1) & kHigh;
        const std::uint64_t fourByteLead = x & (x << 1) & (x << 2) & (x << 3) & ~(x << 4) & kHigh;
        units -=
            static_cast<std::size_t>(8 - std::popcount(continuation) + std::popcount(fourByteLead));
        bytes += 8;
        continue;
      }
    }
    std::size_t length = 1;
    if (fromEnd) {
      while (length < utf8.size() - bytes &&
             (static_cast<unsigned char>(utf8[utf8.size() - bytes - length]) & 0xC0) == 0x80) {
        ++length;
      }
    } else {
      const auto lead = static_cast<unsigned char>(utf8[bytes]);
      length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    const std::size_t width = length == 4 ? 2 : 1;  // a surrogate pair
    if (width > units || length > utf8.size() - bytes) return kAll;
    units -= width;
    bytes += length;
  }
  return bytes;
}

}  // namespace

LineListEdit::LineListEdit(QWidget* parent) : QPlainTextEdit(parent) {
  connect(document(), &QTextDocument::contentsChange, this, &LineListEdit::NoteContentsChange);
  MarkUnedited();
}

void LineListEdit::MarkUnedited() {
  edited_ = false;
  cleanHead_ = kAll;
  cleanTail_ = kAll;
  cleanHeadChars_ = kAll;
  cleanTailChars_ = kAll;
}

void LineListEdit::SetLineList(vistopa::LineList list) {
  kept_ = vistopa::KeptLines(std::move(list).TakeText());
  ShowKeptLines();
}

void LineListEdit::ShowKeptLines() {
  // The document splits the text at the same breaks as the kept lines: CR LF,
  // CR, LF, U+2029, U+FDD0 and U+FDD1.
  ownEdit_ = true;
  setPlainText(Decode(kept_.Text()));
  ownEdit_ = false;
  aligned_ = static_cast<std::size_t>(document()->blockCount()) == kept_.size();
  MarkUnedited();
}

void LineListEdit::NoteShownLines(std::size_t first, std::size_t end) const {
  if (kept_.AllValidUtf8()) return;
  // The document shows the decoded bytes unchanged, so a line shows what
  // Decode makes of it.
  for (const std::size_t line : kept_.LinesNotValidUtf8(first, end)) {
    kept_.SetShown(line, Decode(kept_.Bytes(line)).toUtf8().toStdString());
  }
}

void LineListEdit::NoteContentsChange(int position, int /*removed*/, int added) {
  if (ownEdit_) return;
  edited_ = true;
  if (!aligned_) return;
  // The blocks from the one holding `position` to the one holding the end of
  // the added text may have changed; those before and after have not.
  const auto count = static_cast<std::size_t>(document()->blockCount());
  const QTextBlock first = document()->findBlock(position);
  const QTextBlock last = document()->findBlock(position + added);
  const std::size_t firstNumber =
      first.isValid() ? static_cast<std::size_t>(first.blockNumber()) : count - 1;
  const std::size_t lastNumber =
      last.isValid() ? static_cast<std::size_t>(last.blockNumber()) : count - 1;
  cleanHead_ = std::min(cleanHead_, firstNumber);
  cleanTail_ = std::min(cleanTail_, count - 1 - std::max(firstNumber, lastNumber));
  const auto length = static_cast<std::size_t>(document()->characterCount());
  const auto start = static_cast<std::size_t>(std::max(position, 0));
  const std::size_t end = std::min(length, start + static_cast<std::size_t>(std::max(added, 0)));
  cleanHeadChars_ = std::min(cleanHeadChars_, start);
  cleanTailChars_ = std::min(cleanTailChars_, length - end);
}

std::string LineListEdit::RunBlockText(const QTextBlock& block, std::size_t number,
                                       std::size_t head, std::size_t tail) const {
  const std::size_t count = static_cast<std::size_t>(document()->blockCount());
  const std::size_t n = kept_.size();
  const bool first = number == head;
  const bool last = number + 1 == count - tail;
  if (!first && !last) return Utf8(block.text());
  // The block's untouched start is that of kept line `head`, its untouched
  // end that of kept line n - tail - 1 (all before and after is untouched).
  const auto start = static_cast<std::size_t>(block.position());
  const std::size_t length = static_cast<std::size_t>(block.length()) - 1;  // no separator
  const auto docLength = static_cast<std::size_t>(document()->characterCount());
  std::size_t headUnits = 0;
  std::size_t tailUnits = 0;
  if (first && cleanHeadChars_ > start) headUnits = std::min(cleanHeadChars_ - start, length);
  const std::size_t dirtyEnd = docLength - std::min(cleanTailChars_, docLength);
  if (last && dirtyEnd < start + length) tailUnits = std::min(start + length - dirtyEnd, length);
  if (headUnits + tailUnits > length) return Utf8(block.text());
  const std::string_view headLine = kept_.Bytes(head);
  const std::string_view tailLine = kept_.Bytes(n - tail - 1);
  // The counting takes valid UTF-8; elsewhere the editor shows replacements.
  const bool valid =
      kept_.AllValidUtf8() || (kept_.LinesNotValidUtf8(head, head + 1).empty() &&
                               kept_.LinesNotValidUtf8(n - tail - 1, n - tail).empty());
  if (!valid) return Utf8(block.text());
  const std::size_t headBytes = BytesOfUnits(headLine, headUnits, false);
  const std::size_t tailBytes = BytesOfUnits(tailLine, tailUnits, true);
  if (headBytes == kAll || tailBytes == kAll) return Utf8(block.text());
  QTextCursor middle(document());
  middle.setPosition(static_cast<int>(start + headUnits));
  middle.setPosition(static_cast<int>(start + length - tailUnits), QTextCursor::KeepAnchor);
  std::string text(headLine.substr(0, headBytes));
  text += Utf8(middle.selectedText());
  text += tailLine.substr(tailLine.size() - tailBytes);
  return text;
}

vistopa::LineList LineListEdit::ToLineList() const {
  if (!edited_) return vistopa::LineList(kept_.Text());

  const auto count = static_cast<std::size_t>(document()->blockCount());
  const std::size_t n = kept_.size();
  std::size_t head = 0;
  std::size_t tail = 0;
  if (aligned_) {
    head = std::min({cleanHead_, count, n});
    tail = std::min({cleanTail_, count - head, n - head});
  }
  std::vector<std::string> blocks;
  blocks.reserve(count - head - tail);
  QTextBlock block = document()->findBlockByNumber(static_cast<int>(head));
  for (std::size_t i = head; i < count - tail && block.isValid(); ++i, block = block.next()) {
    blocks.push_back(aligned_ ? RunBlockText(block, i, head, tail) : Utf8(block.text()));
  }
  NoteShownLines(head, n - tail);
  return vistopa::MatchLines(kept_, head, n - tail, blocks);
}

void LineListEdit::AppendLine(std::string_view line) {
  if (edited_) {
    // The kept lines become what the box holds now.
    kept_ = vistopa::KeptLines(ToLineList().TakeText());
    aligned_ = static_cast<std::size_t>(document()->blockCount()) == kept_.size();
    MarkUnedited();
  }
  if (!aligned_) {
    kept_.AppendLine(line);
    ShowKeptLines();
    return;
  }
  // The old last line keeps its text and gains a break, or, when it was the
  // empty line after a final CR or LF, it becomes the first added line.
  const std::size_t oldLength = kept_.Bytes(kept_.size() - 1).size();
  const std::size_t unchanged = kept_.AppendLine(line);

  // A read-only box has no use for an undo history of its appends.
  if (isReadOnly() && document()->isUndoRedoEnabled()) document()->setUndoRedoEnabled(false);
  ownEdit_ = true;
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  const QString rest = Decode(kept_.Bytes(unchanged).substr(oldLength));
  if (!rest.isEmpty()) cursor.insertText(rest);
  for (std::size_t i = unchanged + 1; i < kept_.size(); ++i) {
    cursor.insertBlock();
    const QString shown = Decode(kept_.Bytes(i));
    if (!shown.isEmpty()) cursor.insertText(shown);
  }
  cursor.endEditBlock();
  ownEdit_ = false;
  aligned_ = static_cast<std::size_t>(document()->blockCount()) == kept_.size();
}

void LineListEdit::keyPressEvent(QKeyEvent* event) {
  const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (isReturn && event->modifiers().testFlag(Qt::ShiftModifier)) {
    // Shift+Return would insert U+2028, a break inside the line; every
    // typed break is a new line.
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                    event->text(), event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QPlainTextEdit::keyPressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void LineListEdit::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  // Every break in pasted text becomes a new line, so it is written as CR LF.
  QString text = source->text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar(u'\r'), QChar(u'\n'));
  text.replace(QChar::LineSeparator, QChar(u'\n'));
  QMimeData plain;
  plain.setText(text);
  QPlainTextEdit::insertFromMimeData(&plain);
}
