#pragma once

#include <string>

// Which of an account's runs one results page shows: the newest first, kPerPage
// at a time (an account may hold thousands). A page asked for that is not a
// page number gives the first page; one past the end gives the last.
class ResultsPaging
{
public:
    static constexpr int kPerPage = 50;

    // asked: the page number as the address gave it, 1-based; may be anything.
    ResultsPaging(long long runCount, const std::string& asked);

    long long Page() const { return page_; }
    // At least 1: an account without runs has one, empty page.
    long long Pages() const { return pages_; }
    // How many newer runs come before this page's.
    long long Skip() const { return (page_ - 1) * kPerPage; }

private:
    long long page_ = 1;
    long long pages_ = 1;
};
