// The screens of a euro run: the book in lire on disk, its amounts shown and asked in euros with cents
// in the lire's columns, the euro sign of CP858 where "L." stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/frame.hpp"
#include "machine/text_dump.hpp"
#include "screens/book_fixture.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

using test::InProcess;
using test::runUntilKeysRunOut;
using test::scriptKeys;

constexpr const char* kFile = "QUIRVAL/QUIRVAL.NLS";
constexpr const char* kEuro = "\xD5";
// The start-up in euros: 1000 operations and a balance of 8,500 euros.
constexpr const char* kStart = "x1000{ENTER}8500{ENTER}";

// A euro user's book, in lire as the file keeps it: 4 euros of fixed charges and 0.90 an operation;
// nothing and a cent; fixed charges that do not fit four digits of euros.
std::string eurosBook() {
  return test::bookFile({"", "BANCA UNO", "BANCA DUE", "BANCA TRE"}, {"", "CONTO A", "ON LINE"},
                        {{1, 1, 1.5, 12, 7745.08, 100, 1742.643},
                         {2, 2, 0.5, 10, 0, 50, 19.3627},
                         {3, 1, 2, 14, 20000000, 0, 1936.27}});
}

std::unique_ptr<InProcess> euroRun(const std::string& keys) {
  auto pc = std::make_unique<InProcess>(scriptKeys(keys), test::Delivery::atWaits, Currency::Euro);
  pc->drive.write(kFile, eurosBook());
  runUntilKeysRunOut(*pc);
  return pc;
}

// The account table's rows of the book, in the long layout: "€ ####.## € ###.##" where the lire
// have "L. ###### L. #####".
const std::string kRow1 = std::string("0  1 BANCA UNO    CONTO A       1.5000 %   12.0000 %  ") + kEuro +
                          "    4.00 " + kEuro + "   0.90 n.  100";
const std::string kRow2 = std::string("0  2 BANCA DUE    ON LINE       0.5000 %   10.0000 %  ") + kEuro +
                          "    0.00 " + kEuro + "   0.01 n.   50";
// 10,329.14 euros overflow their field as any field does: marked, and the row runs two characters on,
// into the next row.
const std::string kRow3 = std::string("0  3 BANCA TRE    CONTO A       2.0000 %   14.0000 %  ") + kEuro +
                          " %10329.14 " + kEuro + "   1.00 n.";

// The picture as the headless PNG holds it, as one number (64-bit FNV-1a of the colour of each
// pixel, row by row): the pictures below were looked at once, and these numbers pin them.
std::uint64_t pictureDigest(const ScreenMemory& screen) {
  IndexedFrame frame;
  renderFrame(screen, frame);
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint8_t pixel : frame.pixels) hash = (hash ^ pixel) * 1099511628211ull;
  return hash;
}

TEST(EuroScreens, TheAccountTableShowsEurosWithCentsInTheLiresColumns) {
  auto pc = euroRun(kStart);
  EXPECT_EQ(pc->row(4), kRow1);
  EXPECT_EQ(pc->row(5), kRow2);
  EXPECT_EQ(pc->row(6), kRow3);
  EXPECT_EQ(pc->row(7), " 0");
  EXPECT_EQ(pc->colours(4), std::string(80, '4'));
  // The text leaves the program with the euro sign.
  const std::string dump = textDump(pc->screen());
  EXPECT_EQ(test::dumpRow(dump, 4),
            "0  1 BANCA UNO    CONTO A       1.5000 %   12.0000 %  €    4.00 €   0.90 n.  100");
  EXPECT_EQ(pictureDigest(pc->screen()), 13144279555288432806u);
  // The book is as it was: nothing is converted in place.
  EXPECT_EQ(pc->drive.read(kFile), eurosBook());
}

TEST(EuroScreens, TheInsertionAsksEurosAndKeepsLire) {
  // Up to the last answer: the dialogue as it stands, an answer too large for lire asked again.
  auto asking = euroRun(std::string(kStart) +
                        "01I{ENTER}banca nuova{ENTER}conto a{ENTER}1.25{ENTER}11{ENTER}4{ENTER}"
                        "1D306{ENTER}0.90{ENTER}");
  EXPECT_EQ(asking->row(13), std::string("Spese Fisse: ") + kEuro + " 4");
  EXPECT_EQ(asking->row(15), std::string("Costo singola operazione: ") + kEuro + " 1D306");
  EXPECT_EQ(asking->row(16), "");
  EXPECT_EQ(asking->row(17), "Overflow");
  EXPECT_EQ(asking->row(18), "Redo from start");
  EXPECT_EQ(asking->row(19), std::string("Costo singola operazione: ") + kEuro + " 0.90");
  EXPECT_EQ(asking->row(21), "Numero operazioni franche: n.");
  EXPECT_EQ(pictureDigest(asking->screen()), 8493321735675196432u);

  auto done = euroRun(std::string(kStart) +
                      "01I{ENTER}banca nuova{ENTER}conto a{ENTER}1.25{ENTER}11{ENTER}4{ENTER}"
                      "0.90{ENTER}100{ENTER}");
  const std::string file = done->drive.read(kFile);
  // The new record, last in the file: 4 euros and 0.90 euros in lire.
  EXPECT_NE(file.find(" 4 \r\n 1 \r\n 1.25 \r\n 11 \r\n 7745.08 \r\n 100 \r\n 1742.643 \r\n"),
            std::string::npos)
      << file;
  // Selected, it takes the place of the first unselected record.
  EXPECT_EQ(done->row(4), std::string("1  1 BANCA NUOVA  CONTO A       1.2500 %   11.0000 %  ") + kEuro +
                              "    4.00 " + kEuro + "   0.90 n.  100");
}

TEST(EuroScreens, TheModificationShowsEurosAndAnEmptyAnswerKeepsTheLire) {
  auto asking = euroRun(std::string(kStart) + "03M{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}");
  EXPECT_EQ(asking->row(17), std::string("Spese Fisse: ") + kEuro + "  10329.14");
  EXPECT_EQ(asking->row(18), std::string("Spese Fisse: ") + kEuro);

  auto done =
      euroRun(std::string(kStart) + "02M{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}12.5{ENTER}{ENTER}{ENTER}");
  const std::string file = done->drive.read(kFile);
  // Record 2: 12.5 euros of fixed charges; its cent an operation kept to the last digit.
  EXPECT_NE(file.find(" 2 \r\n 2 \r\n .5 \r\n 10 \r\n 24203.375 \r\n 50 \r\n 19.3627 \r\n"),
            std::string::npos)
      << file;
  EXPECT_EQ(done->row(4), std::string("1  1 BANCA DUE    ON LINE       0.5000 %   10.0000 %  ") + kEuro +
                              "   12.50 " + kEuro + "   0.01 n.   50");
}

TEST(EuroScreens, TheComparisonMenuListsEurosAndAsksTheBalanceInThem) {
  auto menu = euroRun(std::string(kStart) + "OK{ENTER}");
  EXPECT_EQ(menu->row(4), kRow1);
  EXPECT_EQ(menu->row(5), kRow2);
  EXPECT_EQ(menu->row(6), kRow3);
  EXPECT_EQ(menu->row(10), " Scegli: '1' per confermare la selezione gi\x85 eventualmente operata");
  EXPECT_EQ(pictureDigest(menu->screen()), 12644057582032283453u);

  auto again = euroRun(std::string(kStart) + "OK{ENTER}6150{ENTER}");
  EXPECT_EQ(again->row(23), std::string(19, ' ') + "Quale sar\x85 la giacenza media probabile? " + kEuro);
}

TEST(EuroScreens, TheChartsScaleIsInThousandsOfEuros) {
  auto chart = euroRun(std::string(kStart) + "OK{ENTER}3");
  EXPECT_EQ(chart->row(4), std::string("BANCA UNO    CONTO A       1.5000 %   12.0000 %  ") + kEuro +
                               "    4.00 " + kEuro + "   0.90 n.  100");
  // 8,500 euros at column 46, and the map's edges at 200% of the balance in whole hundreds of lire
  // (16,999.90 euros) in the widths of the millions of lire.
  EXPECT_EQ(chart->row(23).substr(35), "0            8.5 k");
  EXPECT_EQ(chart->row(24), " -17.0 k |                         |            |           |  17.0 k");
  EXPECT_EQ(pictureDigest(chart->screen()), 8524174770828487733u);

  auto below = euroRun("x1000{ENTER}-1000{ENTER}OK{ENTER}3");
  EXPECT_EQ(below->row(23).substr(0, 36), "                    -1.0 k         0");
  EXPECT_EQ(below->row(24), "   2.0 k |            |            |            |           |  -2.0 k");
}

}  // namespace
}  // namespace tesorivo
