/*
 * Makes a boot image in three tool runs inside one scratch directory: objcopy wraps the stream in
 * an object file, ld joins it to the loader's object under the layout script, and objcopy flattens
 * the ELF result to plain bytes. Each run reads what the one before it wrote.
 */
#include "mkimage/link.h"

#include <stdexcept>

#include "mkimage/run_tool.h"
#include "mkimage/stream_header.h"
#include "mkimage/temp_dir.h"
#include "hostlib/file_bytes.h"

namespace bootimage {

BootImage link_boot_image(const std::vector<uint8_t>& stream, const LoaderFiles& loader) {
  if (stream.size() < kStreamHeaderSize)
    throw std::runtime_error("the LZMA stream is " + std::to_string(stream.size()) +
                             " bytes long, shorter than its 13-byte header");
  TempDir dir;
  file_bytes::write(dir.file("payload.bin"), stream);

  // The stream becomes the section that the link layout places at payload_start.
  run_tool_or_throw({loader.objcopy, "-I", "binary", "-O", "elf32-tradlittlemips", "-B", "mips",
                     "--rename-section", ".data=.payload,alloc,load,readonly,data,contents",
                     dir.file("payload.bin"), dir.file("payload.o")});
  // Run without the throwing helper so that the linker's own output ends up in the error message.
  const ToolResult linked = run_tool({loader.ld, "-T", loader.script, "--gc-sections",
                                      "--orphan-handling=error", "-o", dir.file("boot.elf"),
                                      loader.object, dir.file("payload.o")});
  if (linked.status != 0) throw std::runtime_error("linking the boot image failed:\n" + linked.output);
  run_tool_or_throw({loader.objcopy, "-O", "binary", dir.file("boot.elf"), dir.file("boot.bin")});

  // Both files are read into memory here, while `dir` still exists.
  return BootImage{file_bytes::read(dir.file("boot.bin")), elf32::File::read(dir.file("boot.elf"))};
}

}  // namespace bootimage
