#pragma once
// The e-document kind codes and the exchange domains. A code's position in EDocKindCodes is
// its kind: 0 stands for no kind and for every code the table does not list.
#include <array>
#include <cstdint>

inline constexpr std::array<std::int32_t, 13> EDocKindCodes = {-1, 1, -38, 3, 31, 27, 28, 29, 30, 42, 83, 84, 228};

// The kind (0 to 12) of a code; 0 when the table does not list it.
std::uint8_t EDocKindOf(std::int32_t code);

// Exchange domains: the treasury office (the addressee of the program's e-documents), the
// organisation's own exchange with it (their source), documents of other parties, and the
// organisation's accounting program.
inline constexpr std::int32_t kDomainTreasury = 22000;
inline constexpr std::int32_t kDomainOrganisation = 24000;
inline constexpr std::int32_t kDomainOtherParties = 25000;
inline constexpr std::int32_t kDomainAccounting = 11000;
