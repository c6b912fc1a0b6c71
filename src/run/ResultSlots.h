#pragma once

#include <QString>

#include <array>

// The result slots of the test pages. A slot's number is the Scores entry it
// writes; the seek slot, shown as "15b", writes entry 25.
namespace ResultSlots {

inline constexpr int kSeek = 25;

struct SlotInfo
{
    int number;        // Scores entry
    const char* name;  // suffix of the control names: "7", "15b"
    const char* caption;
    int group;         // WyczyscWyniki group 1..5
};

// Every slot in page order.
inline const std::array<SlotInfo, 21>& All()
{
    static const std::array<SlotInfo, 21> table = {{
        {0, "0", "Liczenie całek", 1},
        {1, "1", "Wyznaczanie liczby PI", 1},
        {2, "2", "Operacje matematyczne", 1},
        {3, "3", "Kompresowanie danych graficznych", 1},
        {4, "4", "Dekompresowanie danych graficznych", 1},
        {5, "5", "Podstawowe operacje graficzne (konwersja)", 1},
        {6, "6", "Podstawowe operacje graficzne (kompresja JPEG)", 1},
        {7, "7", "Testowanie pętli", 1},
        {8, "8", "Randomizacja danych", 1},
        {9, "9", "Wyznaczanie liczb pierwszych", 1},
        {10, "10", "Kompresowanie danych tekstowych", 1},
        {11, "11", "Dekompresowanie danych tekstowych", 1},
        {12, "12", "Test prędkości pamięci RAM", 2},
        {14, "14", "Zapis danych", 3},
        {15, "15", "Odczyt danych", 3},
        {kSeek, "15b", "Seek time", 3},
        {16, "16", "Testowanie grafiki dwuwymiarowej (1)", 4},
        {17, "17", "Testowanie grafiki dwuwymiarowej (2)", 4},
        {18, "18", "Testowanie grafiki trójwymiarowej (1)", 5},
        {19, "19", "Testowanie grafiki trójwymiarowej (2)", 5},
        {20, "20", "Testowanie grafiki trójwymiarowej (3)", 5},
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
