#pragma once

#include <cstdint>

/** What one block's column read found. Informational only: the audio path acts on none of it.

    The caller starts every block with a default-constructed report, counts the reads and
    sets the masks; PeakMailbox::readWindow fills in the rest.
*/
struct MailboxReadReport
{
    std::int32_t reads = 0; // rings read for this block
    std::int32_t found = 0; // reads that found a consistent record
    std::int32_t hits = 0;  // reads that delivered peaks
    std::int64_t lead = 0;  // record minus reader position of the largest magnitude in strict reads
    char mode = 'E'; // 'E' nothing read, 'S' strict, 'A' by arrival, 'F' fallback, 'T' only torn records
    std::uint16_t dataMask = 0; // bit k: the read of ring k found a consistent record
    std::uint16_t hitMask = 0;  // bit k: the read of ring k delivered peaks
};
