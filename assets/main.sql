-- Schema of a user's notebook database, run once when the file is created.
-- Statements are separated by semicolons, and no comment holds one.

PRAGMA foreign_keys = false;

-- Sections (section groups of a notebook)
DROP TABLE IF EXISTS "chapter";
CREATE TABLE "chapter" (
  "id" INTEGER NOT NULL,
  "course_id" INTEGER,
  "name" TEXT,
  "sort_id" INTEGER DEFAULT 0,
  "level" integer DEFAULT 0,
  "create_time" integer DEFAULT 0,
  "modify_time" integer DEFAULT 0,
  "sync_time" integer DEFAULT 0,
  "res_id" integer DEFAULT 0,
  "status" INTEGER DEFAULT 0,
  PRIMARY KEY ("id")
);

-- Notebooks
DROP TABLE IF EXISTS "course";
CREATE TABLE "course" (
  "id" INTEGER NOT NULL,
  "name" TEXT,
  "author" TEXT,
  "level" integer DEFAULT 0,
  "prev_course_id" integer DEFAULT 0,
  "create_time" integer,
  "modify_time" integer DEFAULT 0,
  "sync_time" integer DEFAULT 0,
  "res_id" INTEGER DEFAULT 0,
  "status" INTEGER DEFAULT 0,
  PRIMARY KEY ("id")
);

-- Pages: content is the Base64 text of the page's UTF-8 markdown
DROP TABLE IF EXISTS "section";
CREATE TABLE "section" (
  "id" INTEGER NOT NULL,
  "chapter_id" INTEGER,
  "name" TEXT,
  "content" TEXT,
  "sort_id" INTEGER DEFAULT 0,
  "level" integer DEFAULT 0,
  "create_time" integer DEFAULT 0,
  "modify_time" integer DEFAULT 0,
  "sync_time" integer DEFAULT 0,
  "res_id" INTEGER DEFAULT 0,
  "status" INTEGER DEFAULT 0,
  PRIMARY KEY ("id")
);

PRAGMA foreign_keys = true;
