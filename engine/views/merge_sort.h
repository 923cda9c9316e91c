// mergeSort: the stable top-down merge sort that sorted views use, with
// fixed compare networks for two to four entries and one scratch array.
//
// less(a, b) must be a strict total order on the entries (sorted views
// break ties by source row index), so the result does not depend on how
// the sort treats equal entries.

#ifndef DORVANE_VIEWS_MERGE_SORT_H_
#define DORVANE_VIEWS_MERGE_SORT_H_

#include <cstdint>
#include <utility>
#include <vector>

namespace merge_sort_detail {

template <typename Less>
inline void compareSwap(int32_t* a, int i, int j, Less& less) {
  if (less(a[j], a[i])) std::swap(a[i], a[j]);
}

// Sorts the n entries into dst. On entry src and dst hold the same
// entries; src is used as scratch and left holding a permutation of them.
template <typename Less>
void sortInto(int32_t* dst, int32_t* src, int n, Less& less) {
  switch (n) {
    case 0:
    case 1:
      return;
    case 2:
      compareSwap(dst, 0, 1, less);
      return;
    case 3:
      compareSwap(dst, 0, 1, less);
      if (less(dst[2], dst[1])) {
        std::swap(dst[1], dst[2]);
        compareSwap(dst, 0, 1, less);
      }
      return;
    case 4:
      compareSwap(dst, 0, 1, less);
      compareSwap(dst, 2, 3, less);
      compareSwap(dst, 0, 2, less);
      compareSwap(dst, 1, 3, less);
      compareSwap(dst, 1, 2, less);
      return;
    default:
      break;
  }
  const int h = n / 2;
  sortInto(src, dst, h, less);
  sortInto(src + h, dst + h, n - h, less);
  int32_t* left = src;
  int32_t* const leftEnd = src + h;
  int32_t* right = leftEnd;
  int32_t* const rightEnd = src + n;
  while (left < leftEnd && right < rightEnd)
    *dst++ = less(*left, *right) ? *left++ : *right++;
  while (left < leftEnd) *dst++ = *left++;
  while (right < rightEnd) *dst++ = *right++;
}

}  // namespace merge_sort_detail

// Sorts entries in place into ascending order by less.
template <typename Less>
void mergeSort(std::vector<int32_t>& entries, Less less) {
  if (entries.size() < 2) return;
  std::vector<int32_t> scratch(entries);
  merge_sort_detail::sortInto(entries.data(), scratch.data(),
                              static_cast<int>(entries.size()), less);
}

#endif  // DORVANE_VIEWS_MERGE_SORT_H_
