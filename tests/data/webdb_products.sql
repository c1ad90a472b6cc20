-- The shared product catalogue that order lines join: one schema for the
-- ordinary stores and one for IT stores. Safe to run again and from several
-- test programs at once.

CREATE DATABASE IF NOT EXISTS pelmor_gravik DEFAULT CHARSET=utf8mb4;
CREATE DATABASE IF NOT EXISTS gravik_data_it DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS pelmor_gravik.gv_p_products (
  idProduct INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sku VARCHAR(100) NULL,
  description VARCHAR(255) NULL,
  vatCode VARCHAR(10) NULL,
  PackSize1 VARCHAR(50) NULL,
  idSupplier INT NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS gravik_data_it.gv_p_products (
  idProduct INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sku VARCHAR(100) NULL,
  description VARCHAR(255) NULL,
  vatCode VARCHAR(10) NULL,
  PackSize1 VARCHAR(50) NULL,
  idSupplier INT NULL
) DEFAULT CHARSET=utf8mb4;
