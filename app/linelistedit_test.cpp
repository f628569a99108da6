// The line-list box: the editor lines up with the kept lines, keys, pastes
// and edits reach the line matching (storage/linematch.h, tested there byte
// by byte) as they should, and appending stays cheap.
#include "linelistedit.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "storage/linelist.h"

namespace {

// Copies the bytes into a std::string by size, so a NUL inside the text, as in the "NUL inside a
// line" row, is kept.
std::string Bytes(const QByteArray& bytes) { return bytes.toStdString(); }

// Reads the box back through ToLineList. An unedited box hands back its kept text; after any edit,
// even one undone, the bytes come from matching the blocks.
QByteArray Text(const LineListEdit& box) {
  return QByteArray::fromStdString(box.ToLineList().Text());
}

// One entry per block, in document order, without the separator. This is what the user sees as
// lines, and the read-back checks compare the saved bytes against it.
QStringList Blocks(const LineListEdit& box) {
  QStringList blocks;
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    blocks << block.text();
  }
  return blocks;
}

// Puts the cursor at the start or end of block `number`.
void PlaceCursor(LineListEdit& box, int number, bool atEnd) {
  // A cursor made from a block sits at its start; EndOfBlock moves it before the block's
  // separator, not past it.
  QTextCursor cursor(box.document()->findBlockByNumber(number));
  if (atEnd) cursor.movePosition(QTextCursor::EndOfBlock);
  box.setTextCursor(cursor);
}

// An edit and its undo: the text is the same, but the box now has to work
// out the bytes from its blocks instead of handing back what it was given.
// False when the edit did not reach the box.
bool EditAndUndo(LineListEdit& box) {
  // Types at the start of the first block; the check below proves the key reached the editor. The
  // undo then restores the text, but NoteContentsChange has already set edited_, so later reads
  // take the matching path.
  PlaceCursor(box, 0, false);
  QTest::keyClicks(&box, QStringLiteral("Z"));
  const bool edited = box.document()->firstBlock().text().startsWith(QLatin1Char('Z'));
  box.undo();
  return edited;
}

// Pastes and drops both end in insertFromMimeData.
class PastingBox : public LineListEdit {
 public:
  using LineListEdit::insertFromMimeData;
};

}  // namespace

// Each _data function fills the rows that QTest feeds, one run per row, to the slot of the same
// name.
class LineListEditTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void unchangedTextComesBackByteForByte_data();
  void unchangedTextComesBackByteForByte();
  void typedEditsUseCrLfAndKeepOtherBreaks_data();
  void typedEditsUseCrLfAndKeepOtherBreaks();
  void editsFollowedThroughTheDocumentReadBackAsTheShownLines();
  void typingAnywhereInALongLineKeepsTheRestOfItsBytes();
  void pastedBreaksBecomeCrLfLines();
  void appendLineFollowsLineListAppendLine_data();
  void appendLineFollowsLineListAppendLine();
  void appendLineAfterTypedTextClosesTheLine();
  void appendLineCostDoesNotGrowWithTheText();
};

// The block counts follow the document's own splitting: CR LF, CR, LF, U+2029, U+FDD0 and U+FDD1
// each end a block, while U+2028 and NUL stay inside a line. Empty text is still one block.
void LineListEditTest::unchangedTextComesBackByteForByte_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("blocks");
  QTest::newRow("empty") << QByteArray("") << 1;
  QTest::newRow("mixed breaks, no final break") << QByteArray("a\r\nb\nc\rd") << 4;
  QTest::newRow("mixed breaks, final LF") << QByteArray("a\r\nb\rc\n") << 4;
  // CR and then CR LF are two breaks, so three blocks: "a", an empty one, and "b".
  QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << 3;
  // LF, CR LF and CR make three breaks, so four blocks, all empty.
  QTest::newRow("only breaks") << QByteArray("\n\r\n\r") << 4;
  QTest::newRow("byte-order mark") << QByteArray(
                                          "\xEF\xBB\xBF"
                                          "first\r\nsecond\r\n")
                                   << 3;
  QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << 1;
  // Only the second line starts with the marks, so they are not at the start of the whole text.
  QTest::newRow("byte-order mark starting a later line") << QByteArray(
                                                                "a\n\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                "b")
                                                         << 2;
  // toPlainText would give these back as spaces; the read must return C2 A0.
  QTest::newRow("no-break spaces") << QByteArray(
                                          "a\xC2\xA0"
                                          "b\r\n\xC2\xA0\r\n")
                                   << 3;
  QTest::newRow("Cyrillic") << QByteArray("\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82\r\n\xD0\xB4") << 2;
  QTest::newRow("line separator U+2028 inside a line") << QByteArray(
                                                              "a\xE2\x80\xA8"
                                                              "b\r\n")
                                                       << 2;
  QTest::newRow("paragraph separator U+2029") << QByteArray(
                                                     "a\xE2\x80\xA9"
                                                     "b\nc")
                                              << 3;
  QTest::newRow("frame markers U+FDD0 U+FDD1") << QByteArray(
                                                      "a\xEF\xB7\x90"
                                                      "b\xEF\xB7\x91"
                                                      "c")
                                               << 3;
  // The size is passed because the literal holds a NUL, at which a plain C string would stop.
  QTest::newRow("NUL inside a line") << QByteArray("a\0b\r\nc", 6) << 2;
  QTest::newRow("tab and trailing blanks") << QByteArray("\tx  \r\n  ") << 2;
}

// The text is compared both before and after an edit and undo. The first read checks the kept-text
// path and the second the block matching; both must give the same bytes and block count.
void LineListEditTest::unchangedTextComesBackByteForByte() {
  QFETCH(QByteArray, text);
  QFETCH(int, blocks);
  LineListEdit box;
  box.show();
  box.SetLineList(vistopa::LineList(Bytes(text)));
  QCOMPARE(box.document()->blockCount(), blocks);
  QCOMPARE(Text(box), text);
  // Without the edit reaching the box, the second pair of checks would only repeat the first.
  QVERIFY(EditAndUndo(box));
  QCOMPARE(box.document()->blockCount(), blocks);
  QCOMPARE(Text(box), text);
}

void LineListEditTest::typedEditsUseCrLfAndKeepOtherBreaks_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("block");
  QTest::addColumn<bool>("atEnd");
  QTest::addColumn<QTestEventList>("keys");
  QTest::addColumn<QByteArray>("expected");

  // Key sequences are built once and shared by the rows below.
  QTestEventList returnC;
  returnC.addKeyClick(Qt::Key_Return);
  returnC.addKeyClicks(QStringLiteral("c"));
  QTestEventList shiftReturnC;
  shiftReturnC.addKeyClick(Qt::Key_Return, Qt::ShiftModifier);
  shiftReturnC.addKeyClicks(QStringLiteral("c"));
  QTestEventList enterC;
  enterC.addKeyClick(Qt::Key_Enter, Qt::KeypadModifier);
  enterC.addKeyClicks(QStringLiteral("c"));
  QTestEventList cReturnD;
  cReturnD.addKeyClicks(QStringLiteral("c"));
  cReturnD.addKeyClick(Qt::Key_Return);
  cReturnD.addKeyClicks(QStringLiteral("d"));
  QTestEventList x;
  x.addKeyClicks(QStringLiteral("X"));
  QTestEventList returnNew;
  returnNew.addKeyClick(Qt::Key_Return);
  returnNew.addKeyClicks(QStringLiteral("new"));

  // Return and "new" after l1. Ctrl+End then goes to the empty block after the final LF, Up to l5,
  // End to its end, and Y is typed there. The two edits are far apart, so the unedited run between
  // them must keep its LF, CR and LF breaks.
  QTestEventList twoEdits;
  twoEdits.addKeyClick(Qt::Key_Return);
  twoEdits.addKeyClicks(QStringLiteral("new"));
  twoEdits.addKeyClick(Qt::Key_End, Qt::ControlModifier);
  twoEdits.addKeyClick(Qt::Key_Up);
  twoEdits.addKeyClick(Qt::Key_End);
  twoEdits.addKeyClicks(QStringLiteral("Y"));

  QTest::newRow("two edits far apart") << QByteArray("l1\nl2\rl3\nl4\nl5\n") << 0 << true
                                       << twoEdits << QByteArray("l1\nnew\r\nl2\rl3\nl4\nl5Y\n");
  // The new break typed after the unterminated b is CR LF; the existing LF between a and b stays.
  QTest::newRow("Return after an LF file's last line")
      << QByteArray("a\nb") << 1 << true << returnC << QByteArray("a\nb\r\nc");
  // keyPressEvent strips Shift, so this gives the same bytes as a plain Return.
  QTest::newRow("Shift+Return is a plain line break")
      << QByteArray("a\nb") << 1 << true << shiftReturnC << QByteArray("a\nb\r\nc");
  QTest::newRow("keypad Enter") << QByteArray("a\rb") << 1 << true << enterC
                                << QByteArray("a\rb\r\nc");
  // The cursor is on the empty block after the final LF; typed text fills that line, and the break
  // typed inside it is CR LF.
  QTest::newRow("typing on the empty last line")
      << QByteArray("a\nb\n") << 2 << false << cReturnD << QByteArray("a\nb\nc\r\nd");
  QTest::newRow("new line between LF lines")
      << QByteArray("a\nb\n") << 0 << true << returnNew << QByteArray("a\nnew\r\nb\n");
  // The leading U+FEFF is one UTF-16 unit for three bytes. Typing after "ab" leaves three
  // untouched units at the head, which BytesOfUnits turns into 3 + 1 + 1 = 5 kept bytes, mark
  // included.
  QTest::newRow("edited first line keeps its byte-order mark") << QByteArray(
                                                                      "\xEF\xBB\xBF"
                                                                      "ab\nc")
                                                               << 0 << true << x
                                                               << QByteArray(
                                                                      "\xEF\xBB\xBF"
                                                                      "abX\nc");
  // Block 0 holds invalid UTF-8 but lies in the clean head, so its bytes pass unchanged. Only
  // block 1 is rebuilt.
  QTest::newRow("a line that is not UTF-8 keeps its bytes beside an edit")
      << QByteArray("a\xFF\nb\rc") << 1 << true << x << QByteArray("a\xFF\nbX\rc");
  // For an edited line that is not valid UTF-8, RunBlockText uses the block text, so the FF byte
  // is written as U+FFFD (EF BF BD).
  QTest::newRow("an edited line that is not UTF-8 is written as shown")
      << QByteArray("a\xFF\nb") << 0 << true << x << QByteArray("a\xEF\xBF\xBDX\nb");
  // C3 followed by "(" is not a whole character. The edited line is written from its shown text,
  // so U+FFFD appears after the X.
  QTest::newRow("a line that is not UTF-8, typed at its start, is written as shown")
      << QByteArray("\xC3(ab\nc") << 0 << false << x << QByteArray("X\xEF\xBF\xBD(ab\nc");
  // The untouched head of the edited line comes from the kept bytes, so the no-break space stays
  // C2 A0.
  QTest::newRow("no-break space on an edited line") << QByteArray(
                                                           "a\xC2\xA0"
                                                           "b\nc")
                                                    << 0 << true << x
                                                    << QByteArray(
                                                           "a\xC2\xA0"
                                                           "bX\nc");
}

void LineListEditTest::typedEditsUseCrLfAndKeepOtherBreaks() {
  QFETCH(QByteArray, text);
  QFETCH(int, block);
  QFETCH(bool, atEnd);
  QFETCH(QTestEventList, keys);
  QFETCH(QByteArray, expected);
  LineListEdit box;
  box.show();
  box.SetLineList(vistopa::LineList(Bytes(text)));
  PlaceCursor(box, block, atEnd);
  // Sends the row's keys to the box in order, after the cursor has been placed.
  keys.simulate(&box);
  QVERIFY(!box.toPlainText().contains(QChar::LineSeparator));
  QCOMPARE(Text(box), expected);
}

// Whatever the edits, the saved bytes split at their breaks give exactly the
// lines the box shows: the box follows every change of its document, so no
// edited line is taken for an untouched one. (The matching itself has its
// random-edit check in storage/linematch_test.cpp.)
void LineListEditTest::editsFollowedThroughTheDocumentReadBackAsTheShownLines() {
  // The pool mixes empty, multi-byte, no-break-space and surrogate-pair lines, so the unit-to-byte
  // counting meets each kind.
  const std::vector<std::string> lines{"a",
                                       "b",
                                       "",
                                       "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82",
                                       "a b",
                                       "x\xC2\xA0y",
                                       "\xF0\x9D\x84\x9E"
                                       "z\xF0\x9D\x84\x9E"};  // U+1D11E, a surrogate pair
  const std::vector<std::string> breaks{"\r\n", "\n", "\r"};
  // A fixed seed makes every run build the same texts and edits, so a failure can be repeated.
  std::mt19937 random(20261213);
  // Uniform in [0, count); count must be at least 1.
  auto pick = [&random](std::size_t count) {
    return static_cast<std::size_t>(
        std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
  };
  // One box serves all rounds; SetLineList resets its state each round.
  LineListEdit box;
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const std::size_t count = 1 + pick(25);
    for (std::size_t i = 0; i < count; ++i) {
      text += lines[pick(lines.size())];
      if (i + 1 < count || pick(2) == 0) text += breaks[pick(breaks.size())];
    }
    box.SetLineList(vistopa::LineList(text));
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
      const int blockCount = box.document()->blockCount();
      // The edits go through QTextCursor on the document, not through keys, so only contentsChange
      // tells the box about them.
      QTextCursor cursor(box.document()->findBlockByNumber(
          static_cast<int>(pick(static_cast<std::size_t>(blockCount)))));
      // Values 0 to 5 pick the named cases; 6 falls to default.
      switch (pick(7)) {
        case 0:  // a new line above
          cursor.insertText(QString::fromStdString(lines[pick(lines.size())]));
          cursor.insertBlock();
          break;
        case 1:  // a line and its break removed
          // On the last block there is no next block to reach, so nothing is selected and nothing
          // is removed.
          cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
          cursor.removeSelectedText();
          break;
        case 2:  // a line edited
          cursor.movePosition(QTextCursor::EndOfBlock);
          cursor.insertText(QStringLiteral("+"));
          break;
        case 3:  // two lines joined
          cursor.movePosition(QTextCursor::EndOfBlock);
          // At a block's end deleteChar removes the separator, joining the next block onto this
          // one.
          cursor.deleteChar();
          break;
        case 4:  // a line split
          cursor.movePosition(QTextCursor::NextCharacter);
          cursor.insertBlock();
          break;
        case 5:  // the last edit undone
          // SetLineList clears the undo history, so this undoes an edit of this round, or nothing.
          box.undo();
          break;
        default:  // a character typed inside a line
          cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor,
                              static_cast<int>(pick(4)));
          // é is one UTF-16 unit and U+1D11E is two, so the unit counts before and after the typed
          // text differ.
          cursor.insertText(pick(2) == 0 ? QStringLiteral("\u00E9") : QStringLiteral("\U0001D11E"));
          break;
      }
    }
    const std::string saved = box.ToLineList().Text();
    // Split the saved bytes at CR LF, LF and CR (the only breaks here).
    QStringList readBack;
    std::string current;
    // The pool lines hold no CR or LF, so splitting at them gives exactly the saved lines.
    for (std::size_t i = 0; i < saved.size(); ++i) {
      if (saved[i] == '\r' || saved[i] == '\n') {
        // CR LF is one break, not a CR break followed by an LF one.
        if (saved[i] == '\r' && i + 1 < saved.size() && saved[i + 1] == '\n') ++i;
        readBack << QString::fromStdString(current);
        current.clear();
      } else {
        current += saved[i];
      }
    }
    // The text after the last break is a line too, empty after a final break, as the document's
    // last block is.
    readBack << QString::fromStdString(current);
    QCOMPARE(readBack, Blocks(box));
  }
}

// The edited line is put together from its kept bytes before and after the
// typed character; their lengths are counted in the editor's UTF-16 units,
// and a character outside the basic plane takes two of them.
void LineListEditTest::typingAnywhereInALongLineKeepsTheRestOfItsBytes() {
  // Each repeat is 16 bytes and 12 UTF-16 units, so the line is 192 bytes. Long runs like this
  // reach BytesOfUnits' eight-byte steps, which need at least 10 units left.
  std::string line;
  for (int i = 0; i < 12; ++i) {
    line +=
        "ab\xD0\x96\xF0\x9D\x84\x9E"
        "cd\xC2\xA0xyz ";  // Cyrillic, U+1D11E, no-break space
  }
  // CR and LF are one byte each, so block b starts at byte b × (line.size() + 1).
  const std::string text = line + "\r" + line + "\n" + line;
  LineListEdit box;
  box.show();
  for (int block = 0; block < 3; ++block) {
    const QString shown = QString::fromStdString(line);
    for (int at = 0; at <= shown.size(); ++at) {
      // A position between a high and a low surrogate would split U+1D11E, so it is skipped.
      if (at > 0 && shown[at - 1].isHighSurrogate()) continue;
      // Refilled each time, so each read sees only the one Z.
      box.SetLineList(vistopa::LineList(text));
      QTextCursor cursor(box.document()->findBlockByNumber(block));
      cursor.setPosition(cursor.position() + at);
      cursor.insertText(QStringLiteral("Z"));
      // For example, block 1 with at = 3: 193 + the UTF-8 size of "abЖ" (4) = byte 197.
      const std::size_t byte =
          static_cast<std::size_t>(block) * (line.size() + 1) + shown.left(at).toUtf8().size();
      QCOMPARE(box.ToLineList().Text(), text.substr(0, byte) + 'Z' + text.substr(byte));
    }
  }
}

// PastingBox makes insertFromMimeData public, so the paste path is called directly.
void LineListEditTest::pastedBreaksBecomeCrLfLines() {
  PastingBox box;
  box.show();
  box.SetLineList(vistopa::LineList("a\nb"));
  PlaceCursor(box, 1, true);
  QMimeData pasted;
  // The pasted CR, CR LF and U+2028 are all turned into LF before insertion, giving three new
  // blocks.
  pasted.setText(QStringLiteral("1\r2\r\n3") + QChar::LineSeparator + QStringLiteral("4"));
  box.insertFromMimeData(&pasted);
  QCOMPARE(Blocks(box), (QStringList{QStringLiteral("a"), QStringLiteral("b1"), QStringLiteral("2"),
                                     QStringLiteral("3"), QStringLiteral("4")}));
  // The LF between a and b is untouched; each pasted break becomes CR LF, and 4 stays unterminated
  // as b was.
  QCOMPARE(Text(box), QByteArray("a\nb1\r\n2\r\n3\r\n4"));
}

// AppendLine closes an unterminated last line with CR LF, then adds the line and CR LF. After a
// final CR or LF, the empty last line is reused instead.
void LineListEditTest::appendLineFollowsLineListAppendLine_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<QByteArray>("expected");
  QTest::newRow("empty box") << QByteArray("") << QByteArray("L") << QByteArray("L\r\n");
  QTest::newRow("unterminated last line")
      << QByteArray("abc") << QByteArray("L") << QByteArray("abc\r\nL\r\n");
  QTest::newRow("after CR LF") << QByteArray("a\r\n") << QByteArray("L")
                               << QByteArray("a\r\nL\r\n");
  QTest::newRow("after a lone LF")
      << QByteArray("a\n") << QByteArray("L") << QByteArray("a\nL\r\n");
  QTest::newRow("after a lone CR")
      << QByteArray("a\r") << QByteArray("L") << QByteArray("a\rL\r\n");
  // After U+2029 the empty last line is not preceded by CR or LF, so it is closed with CR LF
  // before L is added.
  QTest::newRow("after U+2029, which is not CR or LF")
      << QByteArray("a\xE2\x80\xA9") << QByteArray("L") << QByteArray("a\xE2\x80\xA9\r\nL\r\n");
  QTest::newRow("empty line") << QByteArray("a\r\n") << QByteArray("") << QByteArray("a\r\n\r\n");
  // The appended line holds breaks, so AppendLine inserts one block for each of the three kept
  // lines it makes.
  QTest::newRow("line holding breaks")
      << QByteArray("") << QByteArray("x\ny\rz") << QByteArray("x\ny\rz\r\n");
  QTest::newRow("line with a byte-order mark") << QByteArray("a\r\n")
                                               << QByteArray(
                                                      "\xEF\xBB\xBF"
                                                      "b")
                                               << QByteArray(
                                                      "a\r\n\xEF\xBB\xBF"
                                                      "b\r\n");
}

void LineListEditTest::appendLineFollowsLineListAppendLine() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, line);
  QFETCH(QByteArray, expected);
  LineListEdit box;
  box.SetLineList(vistopa::LineList(Bytes(text)));
  // A second append covers the path where the box already holds appended blocks.
  box.AppendLine(Bytes(line));
  box.AppendLine("next");
  expected += "next\r\n";
  QCOMPARE(Text(box), expected);
  // The blocks say the same as the kept bytes.
  QVERIFY(EditAndUndo(box));
  QCOMPARE(Text(box), expected);
  // The text ends in CR LF, so the last block is empty and "next" comes just before it.
  QCOMPARE(box.document()->lastBlock().text(), QString());
  QCOMPARE(box.document()->lastBlock().previous().text(), QStringLiteral("next"));
}

// Typing into the empty last line sets edited_. AppendLine first rebuilds the kept lines from the
// box ("a\nabc"), then closes "abc" with CR LF.
void LineListEditTest::appendLineAfterTypedTextClosesTheLine() {
  LineListEdit box;
  box.show();
  box.SetLineList(vistopa::LineList("a\n"));
  PlaceCursor(box, 1, false);
  QTest::keyClicks(&box, QStringLiteral("abc"));
  box.AppendLine("L");
  QCOMPARE(Blocks(box), (QStringList{QStringLiteral("a"), QStringLiteral("abc"),
                                     QStringLiteral("L"), QString()}));
  QCOMPARE(Text(box), QByteArray("a\nabc\r\nL\r\n"));
}

void LineListEditTest::appendLineCostDoesNotGrowWithTheText() {
  LineListEdit box;
  // Read-only, so AppendLine turns the undo history off. It is shown and exposed so that repaints
  // count in the timings.
  box.setReadOnly(true);
  box.resize(220, 160);
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  box.SetLineList(vistopa::LineList());

  // 100 batches of 1000 appends, each batch timed alone.
  constexpr int kBatch = 1000;
  constexpr int kBatches = 100;
  const std::string line =
      "7,7,  55.758333,  37.617778,0,  0, 0, 3,         0,     65535,Мост, 0, 0,    0,   -777, 6, "
      "0,17,0,10.0,2,,,";
  vistopa::LineList expected;
  std::vector<qint64> batchNanoseconds;
  QElapsedTimer timer;
  for (int batch = 0; batch < kBatches; ++batch) {
    timer.start();
    for (int i = 0; i < kBatch; ++i) box.AppendLine(line);
    batchNanoseconds.push_back(timer.nsecsElapsed());
    for (int i = 0; i < kBatch; ++i) expected.AppendLine(line);
    QCoreApplication::processEvents();  // let the box repaint as it would between clicks
  }
  // Every appended line ends in a break, so there is one empty block more than there are lines:
  // 100001.
  QCOMPARE(box.document()->blockCount(), kBatch * kBatches + 1);
  QCOMPARE(box.ToLineList().Text(), expected.Text());

  // The fastest of the first and of the last few batches, so that one slow
  // moment of a busy machine does not decide.
  const qint64 first = *std::min_element(batchNanoseconds.begin(), batchNanoseconds.begin() + 5);
  const qint64 last = *std::min_element(batchNanoseconds.end() - 5, batchNanoseconds.end());
  qInfo("first batches %lld ns, last batches %lld ns per %d appends", static_cast<long long>(first),
        static_cast<long long>(last), kBatch);
  // The last batches append after 99000 lines. A cost that grew with the text would exceed five
  // times that of the first batches.
  QVERIFY2(last < 5 * first, "appending at the end of a long list costs more than at its start");
}

// QTEST_MAIN creates the application and runs every private slot.
QTEST_MAIN(LineListEditTest)
#include "linelistedit_test.moc"
