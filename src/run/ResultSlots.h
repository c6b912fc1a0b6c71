#pragma once

#include <QString>

#include <array>

// The result slots of the test pages. A slot's number is the Scores entry it
// writes; the seek slot, shown as "15b", writes entry 25.
namespace ResultSlots {

inline constexpr int kSeek = 25;
// What a failed test's slot shows in place of its score.
inline constexpr const char* kFailedScore = "błąd";

// The groups 1..5 by the names the command line uses, and by the names of
// their component scores.
inline constexpr const char* kGroupNames[5] = {"cpu", "ram", "hdd", "2d", "3d"};
inline constexpr const char* kComponentNames[5] = {"cpu", "ram", "hdd", "gfx2d", "gfx3d"};

struct SlotInfo
{
    int number;        // Scores entry
    const char* name;  // suffix of the control names: "7", "15b"
    const char* caption;
    int group;         // WyczyscWyniki group 1..5
    const char* unit;  // of the measurement the slot shows
};

// Every slot in page order.
inline const std::array<SlotInfo, 21>& All()
{
    static const std::array<SlotInfo, 21> table = {{
        {0, "0", "Liczenie całek", 1, "ms"},
        {1, "1", "Wyznaczanie liczby PI", 1, "ms"},
        {2, "2", "Operacje matematyczne", 1, "ms"},
        {3, "3", "Kompresowanie danych graficznych", 1, "ms"},
        {4, "4", "Dekompresowanie danych graficznych", 1, "ms"},
        {5, "5", "Podstawowe operacje graficzne (konwersja)", 1, "ms"},
        {6, "6", "Podstawowe operacje graficzne (kompresja JPEG)", 1, "ms"},
        {7, "7", "Testowanie pętli", 1, "ms"},
        {8, "8", "Randomizacja danych", 1, "ms"},
        {9, "9", "Wyznaczanie liczb pierwszych", 1, "ms"},
        {10, "10", "Kompresowanie danych tekstowych", 1, "ms"},
        {11, "11", "Dekompresowanie danych tekstowych", 1, "ms"},
        {12, "12", "Test prędkości pamięci RAM", 2, "MB/s"},
        {14, "14", "Zapis danych", 3, "MB/s"},
        {15, "15", "Odczyt danych", 3, "MB/s"},
        {kSeek, "15b", "Seek time", 3, "ms"},
        {16, "16", "Testowanie grafiki dwuwymiarowej (1)", 4, "ms"},
        {17, "17", "Testowanie grafiki dwuwymiarowej (2)", 4, "ms"},
        {18, "18", "Testowanie grafiki trójwymiarowej (1)", 5, "fps"},
        {19, "19", "Testowanie grafiki trójwymiarowej (2)", 5, "fps"},
        {20, "20", "Testowanie grafiki trójwymiarowej (3)", 5, "fps"},
    }};
    return table;
}

// The slot with that number, or nullptr.
inline const SlotInfo* Find(int number)
{
    for (const SlotInfo& s : All())
        if (s.number == number)
            return &s;
    return nullptr;
}

} // namespace ResultSlots
