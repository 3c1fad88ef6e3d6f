# Homebrew and Arch build from the source archive with CMake, and test.
release_file(${archive})
# The formula's class, named for its file as Homebrew names it: each word
# of the name with a capital, joined.
string(TOLOWER "${name}" homebrew_class)
string(REGEX MATCHALL "[^_.-]+" homebrew_words "${homebrew_class}")
capitalised(homebrew_class ${homebrew_words})
if(have_${archive})
  file(WRITE ${DIR}/${name}.rb "# Homebrew formula of ${name} ${version}, written by its release command.
class ${homebrew_class} < Formula
  desc \"${summary}\"
  homepage \"${homepage}\"
  url \"${url_${archive}}\"
  sha256 \"${sha256_${archive}}\"
  license \"${licence}\"

  depends_on \"cmake\" => :build

  def install
    system \"cmake\", \"-S\", \".\", \"-B\", \"build\", \"-DBUILD_TESTING=OFF\", *std_cmake_args
    system \"cmake\", \"--build\", \"build\"
    system \"cmake\", \"--install\", \"build\"
  end

  test do
    assert_equal \"3 duplicates found.\", shell_output(bin/\"${name}\")
    assert_path_exists man1/\"${name}.1.gz\"
  end
end
")
else()
  list(APPEND left_out "Homebrew (needs the source archive ${archive})")
endif()

