// SPDX-License-Identifier: GPL-3.0-or-later
// Assembles small ZIP and LHA archives for tests: members stored (or, in a ZIP, deflated),
// with the header fields the tests name.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/ZlibBytes.h"

struct ArchiveMember {
    std::string name;   // bytes as stored
    std::string data;
    bool utf8Flag = false;     // ZIP: general purpose bit 11
    bool encrypted = false;    // ZIP: bit 0
    bool madeOnDos = true;     // ZIP: "version made by" 0, else 3 (Unix)
    bool badCrc = false;
    bool deflated = false;     // ZIP: method 8
};


inline void PutLittleEndian(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}

inline std::uint32_t Crc32(const std::string& data)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline std::string ZipArchive(const std::vector<ArchiveMember>& members)
{
    std::string out;
    std::string directory;
    for (const ArchiveMember& member : members) {
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t flags = (member.utf8Flag ? 0x800u : 0u) | (member.encrypted ? 1u : 0u);
        const std::uint32_t crc = Crc32(member.data) ^ (member.badCrc ? 1u : 0u);
        const std::string stored = member.deflated ? Compressed(member.data, -15) : member.data;
        std::string common;
        PutLittleEndian(common, 20, 2);      // version needed
        PutLittleEndian(common, flags, 2);
        PutLittleEndian(common, member.deflated ? 8 : 0, 2);
        PutLittleEndian(common, 0x5A21, 4);  // time and date
        PutLittleEndian(common, crc, 4);
        PutLittleEndian(common, static_cast<std::uint32_t>(stored.size()), 4);
        PutLittleEndian(common, static_cast<std::uint32_t>(member.data.size()), 4);
        PutLittleEndian(common, static_cast<std::uint32_t>(member.name.size()), 2);
        PutLittleEndian(common, 0, 2);       // extra field
        out += "PK\x03\x04" + common + member.name + stored;
        directory += "PK\x01\x02";
        PutLittleEndian(directory, member.madeOnDos ? 20u : 0x314u, 2);
        directory += common;
        PutLittleEndian(directory, 0, 2);    // comment
        PutLittleEndian(directory, 0, 2);    // disk
        PutLittleEndian(directory, 0, 2);    // internal attributes
        PutLittleEndian(directory, member.name.back() == '/' ? 0x10u : 0u, 4);
        PutLittleEndian(directory, offset, 4);
        directory += member.name;
    }
    const std::uint32_t directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory + "PK\x05\x06";
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(members.size()), 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(members.size()), 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(directory.size()), 4);
    PutLittleEndian(out, directoryOffset, 4);
    PutLittleEndian(out, 0, 2);
    return out;
}

inline std::uint16_t Crc16(const std::string& data)
{
    std::uint16_t crc = 0;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// Level 0 headers, method -lh0-; the name as stored, "\" its separator.
inline std::string LhaArchive(const std::vector<ArchiveMember>& members)
{
    std::string out;
    for (const ArchiveMember& member : members) {
        std::string header = "-lh0-";
        PutLittleEndian(header, static_cast<std::uint32_t>(member.data.size()), 4);
        PutLittleEndian(header, static_cast<std::uint32_t>(member.data.size()), 4);
        PutLittleEndian(header, 0x5A210000, 4);
        header += '\x20';
        header += '\0';   // level 0
        header += static_cast<char>(member.name.size());
        header += member.name;
        PutLittleEndian(header, static_cast<std::uint16_t>(Crc16(member.data) ^ (member.badCrc ? 1 : 0)), 2);
        unsigned sum = 0;
        for (const char c : header)
            sum += static_cast<unsigned char>(c);
        out += static_cast<char>(header.size());
        out += static_cast<char>(sum & 0xFF);
        out += header + member.data;
    }
    return out + std::string(1, '\0');
}
