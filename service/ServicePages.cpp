/*
 * Builds the service's HTML pages as strings. Each page body is wrapped by Page into one shared
 * document with inline styling. Text that comes from outside, such as messages, versions and run
 * fields, goes through Escape before it enters the markup. The results page renders one table row
 * per run and adds links to neighbouring pages when there is more than one.
 */
#include "service/ServicePages.h"

namespace
{
// Escapes the title itself, but the body is inserted as it is, so callers must escape their own
// parts.
std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html lang=\"pl\"><head><meta charset=\"utf-8\"><title>" + ServicePages::Escape(title) +
           "</title>\n<style>"
           "body{font-family:'DejaVu Sans',sans-serif;background:#0E76CD;color:#fff;margin:0;padding:24px 40px}"
           "h1{font-size:24px}a{color:#7CFF82}"
           "table{border-collapse:collapse;background:#fff;color:#123}"
           "th,td{padding:6px 10px;border:1px solid #9bb;text-align:left;font-size:13px}"
           "th{background:#dbe9f7}td.n{text-align:right}"
           "form{background:#0b5fa6;padding:16px;display:inline-block;border-radius:6px}"
           "label{display:block;margin-top:8px}input{width:260px}"
           "</style></head>\n<body>\n" +
           body + "\n</body></html>\n";
}
} // namespace

// Replaces the five characters with markup meaning: "a<b" becomes "a&lt;b". Because both quote
// kinds are covered, the output can also stand inside quoted attribute values.
std::string ServicePages::Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string ServicePages::FrontPage(const std::string& message)
{
    std::string body = "<h1>Kestrova Test</h1>\n<p>Załóż konto, aby gromadzić wyniki z programu Kestrova.</p>\n";
    // An empty message adds no paragraph.
    if (!message.empty())
        body += "<p><strong>" + Escape(message) + "</strong></p>\n";
    body += "<form method=\"post\" action=\"/rejestracja\">\n"
            "<label>Adres e-mail <input type=\"email\" name=\"email\" maxlength=\"66\" required></label>\n"
            "<label>Hasło <input type=\"password\" name=\"password\" maxlength=\"32\" required></label>\n"
            "<p><button type=\"submit\">Zarejestruj się</button></p>\n</form>\n"
            "<p><a href=\"/pobierz\">Pobierz program</a></p>";
    return Page("Kestrova Test", body);
}

std::string ServicePages::DownloadPage(const std::string& version, bool hasArchive)
{
    std::string body = "<h1>Pobierz Kestrova Test</h1>\n<p>Najnowsza wersja: " + Escape(version) + "</p>\n";
    // hasArchive chooses between a link to the archive path and a plain notice.
    body += hasArchive ? "<p><a href=\"/program/kestrova.7z\">kestrova.7z</a></p>"
                       : "<p>Archiwum programu nie jest jeszcze dostępne.</p>";
    return Page("Pobierz Kestrova Test", body);
}

std::string ServicePages::ResultsPage(const std::vector<ServiceStorage::Run>& runs, long long page, long long pages)
{
    // The page is public to whoever holds its address: it names no account.
    std::string body = "<h1>Wyniki</h1>\n";
    // With no runs, neither the table nor the page links are shown.
    if (runs.empty()) {
        body += "<p>Brak przesłanych wyników.</p>";
        return Page("Wyniki", body);
    }
    body += "<table>\n<tr><th>Data</th><th>CPU</th><th>RAM</th><th>HDD</th><th>2D</th><th>3D</th>"
            "<th>Procesor</th><th>Pamięć</th><th>Dyski</th><th>Karta graficzna</th><th>System</th>"
            "<th>Wersja</th></tr>\n";
    for (const ServiceStorage::Run& run : runs) {
        // at() throws if a name is missing from Fields; ServiceDatabase::Runs fills every
        // RunFields key, which covers all eleven names used here.
        const auto f = [&run](const char* name) { return Escape(run.Fields.at(name)); };
        body += "<tr><td>" + Escape(run.Time) + "</td><td class=\"n\">" + f("cpu") + "</td><td class=\"n\">" +
                f("ram") + "</td><td class=\"n\">" + f("hdd") + "</td><td class=\"n\">" + f("gpu2d") +
                "</td><td class=\"n\">" + f("gpu3d") + "</td><td>" + f("cpuinfo") + "</td><td>" + f("raminfo") +
                "</td><td>" + f("hddinfo") + "</td><td>" + f("gpuinfo") + "</td><td>" + f("osinfo") + "</td><td>" +
                f("version") + "</td></tr>\n";
    }
    body += "</table>";
    // Links appear only with more than one page. On page 2 of 3 both appear; on page 1 only the
    // link to page 2. The relative "?strona=" keeps the current path and changes only the query.
    if (pages > 1) {
        body += "\n<p>";
        if (page > 1)
            body += "<a href=\"?strona=" + std::to_string(page - 1) + "\">&laquo; Nowsze</a> ";
        body += "Strona " + std::to_string(page) + " z " + std::to_string(pages);
        if (page < pages)
            body += " <a href=\"?strona=" + std::to_string(page + 1) + "\">Starsze &raquo;</a>";
        body += "</p>";
    }
    return Page("Wyniki", body);
}

std::string ServicePages::NotFoundPage()
{
    // Links back to the front page at "/".
    return Page("Nie znaleziono", "<h1>Nie znaleziono</h1><p><a href=\"/\">Strona główna</a></p>");
}
