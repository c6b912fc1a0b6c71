#pragma once

#include "service/ServiceStorage.h"

#include <string>
#include <vector>

// The service's small HTML pages. Every text from a user or a client is escaped.
class ServicePages
{
public:
    static std::string Escape(const std::string& text);
    // message: a note above the form (after a registration), may be empty.
    static std::string FrontPage(const std::string& message);
    static std::string DownloadPage(const std::string& version, bool hasArchive);
    // One page (1-based) of pages, with links to its neighbours.
    static std::string ResultsPage(const std::vector<ServiceStorage::Run>& runs, long long page = 1,
                                   long long pages = 1);
    static std::string NotFoundPage();
};
