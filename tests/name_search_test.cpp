// The name search over a longer index of names: the directory's names
// and SHELL (whose second byte is not SYSTEM's) and COMMDLG (which COMM
// begins). The pair filter takes two second bytes after S, and the
// search finds the first occurrence of every name at every offset, on
// every path.
#include "buffer_slack.h"
#include "filter_paths.h"
#include "name_search.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr name_index::NameList
with_names(name_index::NameList list, const char *first, const char *second) {
  list.names[list.count++] = first;
  list.names[list.count++] = second;
  return list;
}

constexpr name_index::NameList longer_list =
    with_names(name_index::directory_name_list, "SHELL", "COMMDLG");
constexpr const auto &longer_index = name_index::index_of<longer_list>;

static_assert(name_index::search_index.pairs &&
                  name_index::search_index.one_name_per_place,
              "the directory's names suit the pair filter");
static_assert(longer_index.pairs && longer_index.prefix == 3 &&
                  longer_index.ways == 2 && !longer_index.one_name_per_place,
              "and with SHELL and COMMDLG, in two ways");

// Names whose first bytes are of four high nibbles, and one of two
// bytes, so that the pair filter compares two bytes only, in two ways
// after A and after P.
constexpr name_index::NameList keyed_list = {
    {"APPLE", "AXE", "PEAR", "PI", "QUIT", "2ND", "zed"}, 7};
constexpr const auto &keyed_index = name_index::index_of<keyed_list>;
static_assert(keyed_index.pairs && keyed_index.prefix == 2 &&
              keyed_index.ways == 2);

// Where each name of `list` first occurs in `line`, as std::string_view
// finds it, or npos.
std::vector<size_t> first_places(const name_index::NameList &list,
                                 std::string_view line) {
  std::vector<size_t> places;
  for (int m = 0; m < list.count; ++m)
    places.push_back(line.find(list.names[m]));
  return places;
}

// The search's first places over `line`, held in a buffer followed by
// `after`, of which the search may load all or nothing.
template <const auto &index>
std::vector<size_t> searched_places(std::string_view line, Isa isa,
                                    bool may_read_past,
                                    std::string_view after) {
  std::vector<unsigned char> bytes(line.begin(), line.end());
  for (size_t k = 0; k < word_slack; ++k)
    bytes.push_back(static_cast<unsigned char>(after[k % after.size()]));
  const unsigned char *begin = bytes.data();
  const unsigned char *end = begin + line.size();
  const unsigned char *loadable = may_read_past ? end + word_slack : end;
  name_search::Occurrences found{name_search::all_modules<index>(), 0, {}};
  switch (isa) {
#if defined(__x86_64__)
  case Isa::avx2:
    name_search::find_names<index, Isa::avx2>(found, begin, end, end, loadable);
    break;
#endif
#if defined(__SSE2__)
  case Isa::sse2:
    name_search::find_names<index, Isa::sse2>(found, begin, end, end, loadable);
    break;
#endif
  default:
    name_search::find_names<index, Isa::scalar>(found, begin, end, end,
                                                loadable);
  }
  std::vector<size_t> places;
  for (int m = 0; m < index.count; ++m)
    places.push_back((found.found >> m & 1) != 0
                         ? static_cast<size_t>(found.at[m] - begin)
                         : std::string_view::npos);
  return places;
}

class NameSearchOnPath : public testing::TestWithParam<Isa> {
protected:
  void SetUp() override {
    if (!can_run(GetParam()))
      GTEST_SKIP() << "this processor lacks the path";
  }
};

// Each name at each offset of lines around the steps of every finder, in
// text of near misses or of plain bytes, the name once cut short by the
// line's end; with names after the line that must not count.
template <const auto &index, const name_index::NameList &list>
void find_every_name_at_every_offset(Isa isa) {
  const std::string_view fillers[] = {"x", "SHESYCOMDLGDKERNKEYBWINWIFE",
                                      "APAXPEPQUAPPLPIEAXAP2NzezAX"};
  for (std::string_view filler : fillers)
    for (int m = 0; m < list.count; ++m) {
      const std::string name = list.names[m];
      for (size_t offset = 0; offset < 72; ++offset)
        for (size_t cut : {size_t{0}, size_t{1}}) {
          std::string line;
          while (line.size() < offset)
            line += filler;
          line.resize(offset);
          line += name.substr(0, name.size() - cut);
          line += filler.substr(0, offset % 3);
          SCOPED_TRACE(line);
          const std::vector<size_t> expected = first_places(list, line);
          if (cut == 0)
            ASSERT_LE(expected[static_cast<size_t>(m)], offset);
          for (bool may_read_past : {true, false})
            ASSERT_EQ(searched_places<index>(line, isa, may_read_past,
                                             "SHELL COMMDLG SYSTEM "),
                      expected)
                << may_read_past;
        }
    }
}

TEST_P(NameSearchOnPath, FindsEveryNameOfALongerListAtEveryOffset) {
  find_every_name_at_every_offset<longer_index, longer_list>(GetParam());
}

TEST_P(NameSearchOnPath, FindsEveryNameOfAListOfFourHighNibblesAtEveryOffset) {
  find_every_name_at_every_offset<keyed_index, keyed_list>(GetParam());
}

TEST_P(NameSearchOnPath, FindsEveryNameOfTheDirectoryAtEveryOffset) {
  find_every_name_at_every_offset<name_index::search_index,
                                  name_index::directory_name_list>(GetParam());
}

// Lines full of places where a name may begin, where the AVX2 finder
// compares every name at every place at once.
TEST_P(NameSearchOnPath, FindsNamesAmongManyNearMisses) {
  const std::string near = "COMMDL SHEL SYSTE KERNE GD ";
  for (size_t offset = 0; offset < 40; ++offset)
    for (std::string_view name : {"COMMDLG", "SHELL", "COMM", "GDI"}) {
      std::string line = near + near;
      line.insert(offset, name);
      SCOPED_TRACE(line);
      for (bool may_read_past : {true, false})
        ASSERT_EQ(searched_places<longer_index>(line, GetParam(), may_read_past,
                                                "GDI "),
                  first_places(longer_list, line));
    }
}

INSTANTIATE_TEST_SUITE_P(Finders, NameSearchOnPath,
                         testing::Values(Isa::avx2, Isa::sse2, Isa::scalar),
                         [](const testing::TestParamInfo<Isa> &info) {
                           return std::string(name_of(info.param));
                         });

} // namespace
