// mergeSort: the stable top-down merge sort that sorted views use, with
// fixed compare networks for two to four entries and one scratch array.
//
// less(a, b) must be a strict total order on the entries (sorted views
// break ties by source row index), so the result does not depend on how
// the sort treats equal entries.

#ifndef DORVANE_VIEWS_MERGE_SORT_H_
#define DORVANE_VIEWS_MERGE_SORT_H_

#include <utility>
#include <vector>

namespace merge_sort_detail {

template <typename T, typename Less>
inline void compareSwap(T* a, int i, int j, Less& less) {
  if (less(a[j], a[i])) std::swap(a[i], a[j]);
}

// Sorts the n entries into dst. On entry src and dst hold the same
// entries; src is used as scratch and left holding a permutation of them.
template <typename T, typename Less>
void sortInto(T* dst, T* src, int n, Less& less) {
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
  T* left = src;
  T* const leftEnd = src + h;
  T* right = leftEnd;
  T* const rightEnd = src + n;
  while (left < leftEnd && right < rightEnd)
    *dst++ = less(*left, *right) ? *left++ : *right++;
  while (left < leftEnd) *dst++ = *left++;
  while (right < rightEnd) *dst++ = *right++;
}

}  // namespace merge_sort_detail

// Sorts the n entries at entries in place into ascending order by less,
// with scratch (room for n entries) as the scratch array.
template <typename T, typename Less>
void mergeSort(T* entries, T* scratch, int n, Less less) {
  if (n < 2) return;
  for (int i = 0; i < n; ++i) scratch[i] = entries[i];
  merge_sort_detail::sortInto(entries, scratch, n, less);
}

// Sorts entries in place into ascending order by less.
template <typename T, typename Less>
void mergeSort(std::vector<T>& entries, Less less) {
  if (entries.size() < 2) return;
  std::vector<T> scratch(entries.size());
  mergeSort(entries.data(), scratch.data(), static_cast<int>(entries.size()),
            less);
}

#endif  // DORVANE_VIEWS_MERGE_SORT_H_
