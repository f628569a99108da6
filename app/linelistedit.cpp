#include "linelistedit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length in bytes of the block-ending break that starts at text[i], or 0.
std::size_t BreakLength(std::string_view text, std::size_t i) {
  switch (text[i]) {
    case '\r':
      return (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    case '\n':
      return 1;
    default:
      break;
  }
  const std::string_view three = text.substr(i, 3);
  if (three == "\xE2\x80\xA9" ||  // U+2029 paragraph separator
      three == "\xEF\xB7\x90" ||  // U+FDD0, QTextDocument's frame start
      three == "\xEF\xB7\x91") {  // U+FDD1, QTextDocument's frame end
    return 3;
  }
  return 0;
}

// UTF-8 to the text a block shows. QString::fromUtf8 drops a leading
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

// Beyond this many differing lines the diff gives up and treats the rest of
// the changed run as edited lines.
constexpr int kMaxDiffSteps = 1000;

// Myers' shortest edit script between a[0, n) and b[0, m). Marks in match
// (indexed like b, offset by base) the index of the equal line of a, also
// offset by base. Returns false when more than kMaxDiffSteps steps are needed.
template <class Equal>
bool DiffLines(int n, int m, Equal equal, std::vector<std::ptrdiff_t>& match, std::size_t base) {
  const int maxSteps = std::min(n + m, kMaxDiffSteps);
  const int offset = maxSteps + 1;
  std::vector<int> v(static_cast<std::size_t>(2 * maxSteps + 3), 0);
  std::vector<std::vector<int>> trace;
  auto at = [offset](std::vector<int>& vec, int k) -> int& {
    return vec[static_cast<std::size_t>(k + offset)];
  };
  for (int d = 0; d <= maxSteps; ++d) {
    trace.push_back(v);
    for (int k = -d; k <= d; k += 2) {
      int x =
          (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
      int y = x - k;
      while (x < n && y < m && equal(x, y)) {
        ++x;
        ++y;
      }
      at(v, k) = x;
      if (x >= n && y >= m) {
        // Walk back through the recorded steps, marking the diagonals.
        for (int step = d; step >= 0; --step) {
          std::vector<int>& before = trace[static_cast<std::size_t>(step)];
          const int kk = x - y;
          const int prevK = (kk == -step || (kk != step && at(before, kk - 1) < at(before, kk + 1)))
                                ? kk + 1
                                : kk - 1;
          const int prevX = at(before, prevK);
          const int prevY = prevX - prevK;
          while (x > prevX && y > prevY) {
            --x;
            --y;
            match[base + static_cast<std::size_t>(y)] = static_cast<std::ptrdiff_t>(base) + x;
          }
          x = prevX;
          y = prevY;
        }
        return true;
      }
    }
  }
  return false;
}

}  // namespace

LineListEdit::LineListEdit(QWidget* parent) : QPlainTextEdit(parent), kept_(1) {
  connect(document(), &QTextDocument::contentsChange, this, &LineListEdit::NoteContentsChange);
}

std::vector<LineListEdit::KeptLine> LineListEdit::SplitLines(std::string_view text) {
  std::vector<KeptLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t breakLength = BreakLength(text, i);
    if (breakLength == 0) {
      ++i;
      continue;
    }
    const std::string_view bytes = text.substr(start, i - start);
    lines.push_back({Decode(bytes), std::string(bytes), std::string(text.substr(i, breakLength))});
    i += breakLength;
    start = i;
  }
  const std::string_view rest = text.substr(start);
  lines.push_back({Decode(rest), std::string(rest), std::string()});
  return lines;
}

void LineListEdit::SetLineList(const vistopa::LineList& list) {
  std::vector<KeptLine> lines = SplitLines(list.Text());
  QString shown;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) shown.append(QChar(u'\n'));
    shown.append(lines[i].shown);
  }
  ownEdit_ = true;
  setPlainText(shown);
  ownEdit_ = false;
  // Compare later with what the document really holds.
  if (document()->blockCount() == static_cast<int>(lines.size())) {
    std::size_t i = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
      lines[i++].shown = block.text();
    }
  }
  kept_ = std::move(lines);
  untouchedText_ = list;
  untouched_ = true;
}

void LineListEdit::NoteContentsChange() {
  if (ownEdit_ || !untouched_) return;
  untouched_ = false;
  untouchedText_ = vistopa::LineList();
}

vistopa::LineList LineListEdit::ToLineList() const {
  if (untouched_) return untouchedText_;

  std::vector<QString> blocks;
  blocks.reserve(static_cast<std::size_t>(document()->blockCount()));
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    blocks.push_back(block.text());
  }
  const std::size_t n = kept_.size();
  const std::size_t m = blocks.size();

  // match[i]: the kept line that block i equals, or -1.
  std::vector<std::ptrdiff_t> match(m, -1);
  std::size_t prefix = 0;
  while (prefix < n && prefix < m && kept_[prefix].shown == blocks[prefix]) {
    match[prefix] = static_cast<std::ptrdiff_t>(prefix);
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix &&
         kept_[n - 1 - suffix].shown == blocks[m - 1 - suffix]) {
    match[m - 1 - suffix] = static_cast<std::ptrdiff_t>(n - 1 - suffix);
    ++suffix;
  }
  const int changedKept = static_cast<int>(n - prefix - suffix);
  const int changedBlocks = static_cast<int>(m - prefix - suffix);
  if (changedKept > 0 && changedBlocks > 0) {
    auto equal = [&](int x, int y) {
      return kept_[prefix + static_cast<std::size_t>(x)].shown ==
             blocks[prefix + static_cast<std::size_t>(y)];
    };
    std::vector<std::ptrdiff_t> middle(match);
    if (DiffLines(changedKept, changedBlocks, equal, middle, prefix)) match = std::move(middle);
  }

  // heir[i]: for an edited block, the kept line whose break it keeps (a run
  // of edited blocks in place of as many kept lines), or -1.
  std::vector<std::ptrdiff_t> heir(m, -1);
  std::size_t nextKept = 0;
  for (std::size_t i = 0; i < m;) {
    if (match[i] >= 0) {
      nextKept = static_cast<std::size_t>(match[i]) + 1;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < m && match[end] < 0) ++end;
    const std::size_t keptEnd = end < m ? static_cast<std::size_t>(match[end]) : n;
    if (end - i == keptEnd - nextKept) {
      for (std::size_t t = 0; t < end - i; ++t)
        heir[i + t] = static_cast<std::ptrdiff_t>(nextKept + t);
    }
    i = end;
  }

  // Each block's bytes and the break after it.
  std::vector<std::string> bytes(m);
  std::vector<std::string_view> breaks(m);
  for (std::size_t i = 0; i < m; ++i) {
    if (match[i] >= 0) {
      const KeptLine& line = kept_[static_cast<std::size_t>(match[i])];
      bytes[i] = line.bytes;
      breaks[i] = line.breakAfter;
    } else {
      bytes[i] = blocks[i].toUtf8().toStdString();
      if (heir[i] >= 0) breaks[i] = kept_[static_cast<std::size_t>(heir[i])].breakAfter;
    }
    if (breaks[i].empty()) breaks[i] = kCrLf;
  }
  if (m > 0) breaks[m - 1] = {};  // nothing after the last line
  // A kept lone CR must not meet the LF of an empty line after it: together
  // they would read back as one CR LF, and a line would be lost.
  for (std::size_t i = 0; i + 1 < m; ++i) {
    if (breaks[i] == "\r" && bytes[i + 1].empty() && breaks[i + 1].starts_with('\n'))
      breaks[i] = kCrLf;
  }

  std::string text;
  for (std::size_t i = 0; i < m; ++i) {
    text += bytes[i];
    text += breaks[i];
  }
  return vistopa::LineList(std::move(text));
}

void LineListEdit::AppendLine(std::string_view line) {
  std::string withBreak(line);
  withBreak += kCrLf;
  std::vector<KeptLine> added = SplitLines(withBreak);  // ends with an empty line

  // LineList::AppendLine closes a last line that does not end in CR or LF.
  // An empty last block means the text is empty or ends in a break; the kept
  // lines tell which break, when they still describe the end of the box.
  const QTextBlock last = document()->lastBlock();
  bool endsInCrOrLf = last.text().isEmpty();
  if (endsInCrOrLf && last.previous().isValid() && kept_.size() >= 2 &&
      kept_.back().shown.isEmpty() && kept_[kept_.size() - 2].shown == last.previous().text()) {
    const char c = kept_[kept_.size() - 2].breakAfter.back();
    endsInCrOrLf = c == '\r' || c == '\n';
  }

  // A read-only box has no use for an undo history of its appends.
  if (isReadOnly() && document()->isUndoRedoEnabled()) document()->setUndoRedoEnabled(false);
  ownEdit_ = true;
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (i > 0 || !endsInCrOrLf) cursor.insertBlock();
    if (!added[i].shown.isEmpty()) cursor.insertText(added[i].shown);
  }
  cursor.endEditBlock();
  ownEdit_ = false;

  auto first = added.begin();
  if (endsInCrOrLf) {
    kept_.back() = std::move(*first);
    ++first;
  } else if (kept_.back().breakAfter.empty()) {
    kept_.back().breakAfter = std::string(kCrLf);
  }
  kept_.insert(kept_.end(), std::make_move_iterator(first), std::make_move_iterator(added.end()));
  if (untouched_) untouchedText_.AppendLine(line);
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
