/*
 * Rounds the run count up to whole pages (120 runs make 3) and clamps the asked page between 1 and
 * that.
 */
#include "service/ResultsPaging.h"

#include "service/WholeNumber.h"

#include <algorithm>

ResultsPaging::ResultsPaging(long long runCount, const std::string& asked)
    : pages_(std::max(1LL, (runCount + kPerPage - 1) / kPerPage))
{
    const std::optional<long long> number = WholeNumber<long long>(asked);
    page_ = std::min(number && *number >= 1 ? *number : 1, pages_);
}
