#include "archive/SevenZipWriter.h"

#include "common/WholeWrite.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <lzma.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// Last: its True/False macros must not reach the headers above.
#include <LzmaEnc.h>

namespace
{

// Property ids of the 7z header.
enum : std::uint8_t {
    kEnd = 0x00,
    kHeader = 0x01,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnPackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0A,
    kFolder = 0x0B,
    kCodersUnPackSize = 0x0C,
    kEmptyStream = 0x0E,
    kEmptyFile = 0x0F,
    kName = 0x11,
    kMTime = 0x14,
    kWinAttributes = 0x15,
};

constexpr int kSignatureHeaderSize = 32;

struct Item {
    QString name;
    QString path;
    std::uint64_t unpackSize = 0;
    std::uint64_t packSize = 0;
    std::uint32_t crc = 0;
    std::uint64_t fileTime = 0;
    std::uint32_t attributes = 0;
};

void PutByte(QByteArray& out, std::uint8_t value)
{
    out.append(static_cast<char>(value));
}

void PutUInt32(QByteArray& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        PutByte(out, static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutUInt64(QByteArray& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        PutByte(out, static_cast<std::uint8_t>(value >> (8 * i)));
}

// The header's variable-length number: as many leading 1 bits in the first
// byte as extra little-endian bytes follow; the first byte's remaining bits
// hold the value's highest bits.
void PutNumber(QByteArray& out, std::uint64_t value)
{
    int extra = 0;
    while (extra < 8 && value >= (std::uint64_t{1} << (7 * (extra + 1))))
        ++extra;
    if (extra == 8) {
        PutByte(out, 0xFF);
        PutUInt64(out, value);
        return;
    }
    const std::uint8_t mask = static_cast<std::uint8_t>(0xFF00 >> extra);
    PutByte(out, static_cast<std::uint8_t>(mask | (value >> (8 * extra))));
    for (int i = 0; i < extra; ++i)
        PutByte(out, static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutBits(QByteArray& out, const std::vector<bool>& bits)
{
    std::uint8_t byte = 0;
    int used = 0;
    for (bool bit : bits) {
        byte = static_cast<std::uint8_t>(byte | (bit ? 0x80 >> used : 0));
        if (++used == 8) {
            PutByte(out, byte);
            byte = 0;
            used = 0;
        }
    }
    if (used != 0)
        PutByte(out, byte);
}

// 7-Zip's own encoder takes the archive's dictionary as it is given (8 bytes
// for "d" = 3); liblzma refuses anything below 4 KiB.
CLzmaEncProps EncoderProps(quint32 dictionarySize)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 9;
    props.dictSize = dictionarySize;
    props.numThreads = 1;
    // The sizes live in the 7z header, so the stream carries no end marker (as 7-Zip writes it).
    props.writeEndMark = 0;
    return props;
}

void* Allocate(void*, size_t size)
{
    return std::malloc(size);
}
void Release(void*, void* address)
{
    std::free(address);
}
ISzAlloc g_alloc = {Allocate, Release};

// The encoder's input: one file, read in chunks, with its size and CRC.
struct FileInput {
    ISeqInStream stream;
    QFile* file;
    Item* item;
    bool failed = false;
};

SRes ReadInput(void* p, void* buffer, size_t* size)
{
    FileInput* input = static_cast<FileInput*>(p);
    const qint64 got = input->file->read(static_cast<char*>(buffer), static_cast<qint64>(*size));
    if (got < 0) {
        input->failed = true;
        *size = 0;
        return SZ_ERROR_READ;
    }
    *size = static_cast<size_t>(got);
    input->item->crc = lzma_crc32(static_cast<const std::uint8_t*>(buffer), *size, input->item->crc);
    input->item->unpackSize += static_cast<std::uint64_t>(got);
    return SZ_OK;
}

// The encoder's output: the archive, counting the packed size.
struct ArchiveOutput {
    ISeqOutStream stream;
    QIODevice* out;
    Item* item;
};

size_t WriteOutput(void* p, const void* data, size_t size)
{
    ArchiveOutput* output = static_cast<ArchiveOutput*>(p);
    if (!WholeWrite::Write(*output->out, static_cast<const char*>(data), static_cast<qint64>(size)))
        return 0;
    output->item->packSize += size;
    return size;
}

// Encodes one file into out; fills the item's sizes and CRC and the coder's properties.
bool EncodeFile(QIODevice& out, Item& item, const CLzmaEncProps& props, QByteArray& coderProperties)
{
    QFile in(item.path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // An empty file gets no stream at all, so it is known before the encoder starts.
    char first = 0;
    const qint64 peeked = in.peek(&first, 1);
    if (peeked <= 0)
        return peeked == 0;

    CLzmaEncHandle encoder = LzmaEnc_Create(&g_alloc);
    if (!encoder)
        return false;
    Byte encoded[LZMA_PROPS_SIZE];
    SizeT encodedSize = sizeof encoded;
    SRes result = LzmaEnc_SetProps(encoder, &props);
    if (result == SZ_OK)
        result = LzmaEnc_WriteProperties(encoder, encoded, &encodedSize);
    FileInput input{{ReadInput}, &in, &item};
    ArchiveOutput output{{WriteOutput}, &out, &item};
    if (result == SZ_OK)
        result = LzmaEnc_Encode(encoder, &output.stream, &input.stream, nullptr, &g_alloc, &g_alloc);
    LzmaEnc_Destroy(encoder, &g_alloc, &g_alloc);
    coderProperties = QByteArray(reinterpret_cast<const char*>(encoded), static_cast<qsizetype>(encodedSize));
    return result == SZ_OK && !input.failed && item.unpackSize != 0;
}

// A property whose data is prefixed with its size.
void PutProperty(QByteArray& header, std::uint8_t id, const QByteArray& data)
{
    PutByte(header, id);
    PutNumber(header, static_cast<std::uint64_t>(data.size()));
    header.append(data);
}

// The packed streams lie one after another straight after the signature header.
void PutPackInfo(QByteArray& header, const std::vector<const Item*>& streams)
{
    PutByte(header, kPackInfo);
    PutNumber(header, 0);
    PutNumber(header, streams.size());
    PutByte(header, kSize);
    for (const Item* item : streams)
        PutNumber(header, item->packSize);
    PutByte(header, kEnd);
}

// One folder per file: one simple LZMA coder each (id 03 01 01 with 5 property bytes).
void PutUnPackInfo(QByteArray& header, const std::vector<const Item*>& streams, const QByteArray& properties)
{
    PutByte(header, kUnPackInfo);
    PutByte(header, kFolder);
    PutNumber(header, streams.size());
    PutByte(header, 0); // not external
    for (std::size_t i = 0; i < streams.size(); ++i) {
        PutNumber(header, 1);
        PutByte(header, 0x20 | 3); // 3-byte id, has properties
        header.append("\x03\x01\x01", 3);
        PutNumber(header, static_cast<std::uint64_t>(properties.size()));
        header.append(properties);
    }
    PutByte(header, kCodersUnPackSize);
    for (const Item* item : streams)
        PutNumber(header, item->unpackSize);
    PutByte(header, kEnd);
}

// The CRCs go here rather than in the folders: some readers only look here.
void PutSubStreamsInfo(QByteArray& header, const std::vector<const Item*>& streams)
{
    PutByte(header, kSubStreamsInfo);
    PutByte(header, kCrc);
    PutByte(header, 1); // all defined
    for (const Item* item : streams)
        PutUInt32(header, item->crc);
    PutByte(header, kEnd);
}

void PutMainStreamsInfo(QByteArray& header, const std::vector<const Item*>& streams, const QByteArray& properties)
{
    PutByte(header, kMainStreamsInfo);
    PutPackInfo(header, streams);
    PutUnPackInfo(header, streams, properties);
    PutSubStreamsInfo(header, streams);
    PutByte(header, kEnd);
}

// Which entries have no stream; every one of them is an empty file, not a folder.
void PutEmptyStreams(QByteArray& header, const std::vector<Item>& items, std::size_t emptyCount)
{
    std::vector<bool> emptyStream;
    for (const Item& item : items)
        emptyStream.push_back(item.unpackSize == 0);
    QByteArray bits;
    PutBits(bits, emptyStream);
    PutProperty(header, kEmptyStream, bits);

    bits.clear();
    PutBits(bits, std::vector<bool>(emptyCount, true));
    PutProperty(header, kEmptyFile, bits);
}

// Names in UTF-16LE, each ending in a null character.
void PutNames(QByteArray& header, const std::vector<Item>& items)
{
    QByteArray names;
    PutByte(names, 0); // not external
    for (const Item& item : items) {
        for (const QChar c : item.name) {
            const char16_t unit = c.unicode();
            names.append(static_cast<char>(unit & 0xFF)).append(static_cast<char>(unit >> 8));
        }
        names.append("\0\0", 2);
    }
    PutProperty(header, kName, names);
}

void PutTimes(QByteArray& header, const std::vector<Item>& items)
{
    QByteArray times;
    PutByte(times, 1); // all defined
    PutByte(times, 0); // not external
    for (const Item& item : items)
        PutUInt64(times, item.fileTime);
    PutProperty(header, kMTime, times);
}

void PutAttributes(QByteArray& header, const std::vector<Item>& items)
{
    QByteArray attributes;
    PutByte(attributes, 1); // all defined
    PutByte(attributes, 0); // not external
    for (const Item& item : items)
        PutUInt32(attributes, item.attributes);
    PutProperty(header, kWinAttributes, attributes);
}

void PutFilesInfo(QByteArray& header, const std::vector<Item>& items, std::size_t streamCount)
{
    PutByte(header, kFilesInfo);
    PutNumber(header, items.size());
    if (streamCount != items.size())
        PutEmptyStreams(header, items, items.size() - streamCount);
    PutNames(header, items);
    PutTimes(header, items);
    PutAttributes(header, items);
    PutByte(header, kEnd);
}

QByteArray BuildHeader(const std::vector<Item>& items, const QByteArray& properties)
{
    std::vector<const Item*> streams;
    for (const Item& item : items) {
        if (item.unpackSize != 0)
            streams.push_back(&item);
    }

    QByteArray header;
    PutByte(header, kHeader);
    if (!streams.empty())
        PutMainStreamsInfo(header, streams, properties);
    PutFilesInfo(header, items, streams.size());
    PutByte(header, kEnd);
    return header;
}

QByteArray SignatureHeader(std::uint64_t nextHeaderOffset, const QByteArray& header)
{
    QByteArray start;
    PutUInt64(start, nextHeaderOffset);
    PutUInt64(start, static_cast<std::uint64_t>(header.size()));
    PutUInt32(start, lzma_crc32(reinterpret_cast<const std::uint8_t*>(header.constData()),
                                static_cast<std::size_t>(header.size()), 0));

    QByteArray signature("7z\xBC\xAF\x27\x1C", 6);
    PutByte(signature, 0);
    PutByte(signature, 4);
    PutUInt32(signature, lzma_crc32(reinterpret_cast<const std::uint8_t*>(start.constData()),
                                    static_cast<std::size_t>(start.size()), 0));
    return signature + start;
}

} // namespace

bool SevenZipWriter::Write(QIODevice& out, const QStringList& files)
{
    std::vector<Entry> entries;
    for (const QString& path : files)
        entries.push_back({QFileInfo(path).fileName(), path});
    return Write(out, entries, kDictionarySize);
}

bool SevenZipWriter::Write(QIODevice& out, const std::vector<Entry>& entries, quint32 dictionarySize)
{
    std::vector<Item> items;
    for (const Entry& entry : entries) {
        struct stat info;
        if (::stat(QFile::encodeName(entry.path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        Item item;
        item.name = entry.storedName;
        item.path = entry.path;
        // Windows file time: 100 ns steps since 1601.
        item.fileTime = (static_cast<std::uint64_t>(info.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                        static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 100;
        // Archive attribute plus the Unix mode in the high half, as 7-Zip on Unix stores it.
        item.attributes = 0x20u | 0x8000u | (static_cast<std::uint32_t>(info.st_mode & 0xFFFF) << 16);
        items.push_back(item);
    }
    if (items.empty())
        return true;

    const QByteArray start(kSignatureHeaderSize, '\0');
    if (!WholeWrite::Write(out, start.constData(), start.size()))
        return false;
    const CLzmaEncProps props = EncoderProps(dictionarySize);
    // Every stream has the same coder properties: the dictionary size is
    // recorded as the smallest standard one that covers it.
    QByteArray properties;
    std::uint64_t packed = 0;
    for (Item& item : items) {
        if (!EncodeFile(out, item, props, properties))
            return false;
        packed += item.packSize;
    }
    const QByteArray header = BuildHeader(items, properties);
    if (!WholeWrite::Write(out, header.constData(), header.size()))
        return false;
    const qint64 end = out.pos();
    // A seek flushes the buffer too, but gives up on a short flush without
    // the reason.
    if (!WholeWrite::Flush(out) || !out.seek(0))
        return false;
    const QByteArray signature = SignatureHeader(packed, header);
    if (!WholeWrite::Write(out, signature.constData(), signature.size()))
        return false;
    return WholeWrite::Flush(out) && out.seek(end);
}
