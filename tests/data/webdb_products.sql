-- The shared product schemas: one for the ordinary stores and one for IT
-- stores, with the products that order lines join and the web database
-- writers look up, and the brands. Safe to run again and from several test
-- programs at once: tests add rows of their own (own skus, own brand names)
-- and never rely on the tables being empty.

CREATE DATABASE IF NOT EXISTS pelmor_gravik DEFAULT CHARSET=utf8mb4;
CREATE DATABASE IF NOT EXISTS gravik_data_it DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS pelmor_gravik.gv_p_products (
  idProduct INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sku VARCHAR(100) NULL,
  description VARCHAR(255) NULL,
  vatCode VARCHAR(10) NULL,
  PackSize1 VARCHAR(50) NULL,
  idSupplier INT NULL,
  active INT NOT NULL DEFAULT -1,
  KEY gv_p_products_sku (sku)
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS pelmor_gravik.brands (
  id_gv_a_brand INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  brandName VARCHAR(100) NULL
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS gravik_data_it.gv_p_products (
  idProduct INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sku VARCHAR(100) NULL,
  description VARCHAR(255) NULL,
  vatCode VARCHAR(10) NULL,
  PackSize1 VARCHAR(50) NULL,
  idSupplier INT NULL
) DEFAULT CHARSET=utf8mb4;
