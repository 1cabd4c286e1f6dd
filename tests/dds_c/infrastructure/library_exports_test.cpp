// What the C library exports: its C interface and the few C++ routines
// generated type support calls, nothing of the C++ it is written in (every
// exported name costs each process that loads it a hashed, looked-up entry).
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dds_c/dds_c_domain_factory.h"

namespace {

// The names of the symbols a shared object defines and exports, read from
// its dynamic symbol table.
std::vector<std::string> exportedNames(const std::string &path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> file(size_t(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(file.data(), std::streamsize(file.size()));
    std::vector<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols;
        std::memcpy(&symbols, file.data() + header.e_shoff + size_t(i) * header.e_shentsize, sizeof symbols);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr strings;
        std::memcpy(&strings, file.data() + header.e_shoff + size_t(symbols.sh_link) * header.e_shentsize,
                    sizeof strings);
        for (size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + at, sizeof symbol);
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
            names.emplace_back(file.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

std::string pathOfLibraryDefining(const void *address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
}

TEST(LibraryExports, TheCLibraryExportsItsCInterfaceAndKeepsItsCxxToItself) {
    const std::string path =
        pathOfLibraryDefining(reinterpret_cast<const void *>(&DDS_DomainParticipantFactory_get_instance));
    ASSERT_NE(path.find("libqolvc"), std::string::npos) << path;
    const std::vector<std::string> names = exportedNames(path);
    ASSERT_GT(names.size(), 1000u);
    // The routines generated type support calls (qolv::gen) and the SQL
    // scanner are the C++ it shares on purpose.
    const char *shared[] = {"_ZN4qolv3gen", "_ZN10SqlScanner", "_ZNK10SqlScanner"};
    bool publicFunctionExported = false;
    for (const std::string &name : names) {
        if (name == "DDS_DomainParticipantFactory_get_instance") publicFunctionExported = true;
        if (name.rfind("_Z", 0) != 0) continue;
        bool isShared = false;
        for (const char *prefix : shared) isShared = isShared || name.rfind(prefix, 0) == 0;
        EXPECT_TRUE(isShared) << name << " is exported";
    }
    EXPECT_TRUE(publicFunctionExported);
}

}  // namespace
